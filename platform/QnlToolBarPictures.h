#pragma once
// The pictures of the tool-bar buttons: the program's own small drawings, one per command, in a
// picture script the back end paints (on a 32 x 32 grid, y down):
//   f#RRGGBB[AA] / f-   fill colour / no fill      s#RRGGBB[AA] / s-   pen colour / no pen
//   w<width>            pen width                  d1 / d0             dashed pen on / off
//   M x y  L x y  Q cx cy x y  C c1x c1y c2x c2y x y  Z   path steps (move, line, quadratic,
//                                                          cubic curve, close)
//   O cx cy r  R x y w h   a circle / a rectangle as their own closed outline
//   P                   paints the path so far with the fill and pen, and starts a new one
// A path step's letter may carry its first number ("M7 3").
// Every command of the four tool bars has one; the tips stay the commands' texts.

// The picture script of the command's button, or null when it has none.
const char* QnlToolBarPicture(unsigned id);
