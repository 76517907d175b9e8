// The real program, started as its own process on a scan: its window image (taken by the
// program's QNL_SNAPSHOT hook once the window has been painted) shows the model.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <fstream>

#include "tests/support/TestSupport.h"

namespace {
// The shared scan folder (QNL_SHARED_DATA_DIR in the environment overrides the build's).
std::string ScanPath(const std::string& relative)
{
    const char* dir = std::getenv("QNL_SHARED_DATA_DIR");
    return dir && *dir ? std::string(dir) + "/" + relative : SharedDataPath(relative);
}

// Runs the program with the arguments and a fresh profile (with "Split" 1: the three-view
// layout); returns its window image (null when the program did not end by itself or saved
// nothing).
QImage RunProgram(const std::filesystem::path& folder, const QStringList& arguments, bool split = false)
{
    if (split) {
        std::filesystem::create_directories(folder / "config" / "Tarvok Systems");
        std::ofstream(folder / "config" / "Tarvok Systems" / "Casting.ini") << "[Settings]\nSplit=1\n";
    }
    const QString image = QString::fromStdString((folder / "window.png").string());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QNL_SNAPSHOT", image);
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((folder / "config").string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((folder / "data").string()));
    // In the sanitizer build the program unloads the OpenGL driver when it ends, and the
    // driver's known leaks can then not be told from the program's: leaks are checked in this
    // process (the QtProgram tests run the same code), memory errors in both.
    const QString asan = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS", asan.isEmpty() ? "detect_leaks=0" : asan + ":detect_leaks=0");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QNL_CASTING_EXE, arguments);
    if (!program.waitForFinished(180000)) {
        program.kill();
        program.waitForFinished();
        ADD_FAILURE() << "the program did not end";
        return QImage();
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    return QImage(image);
}

// Pixels of the area that clearly differ between the two images; box (optional) gets their
// bounding box.
int ChangedPixels(const QImage& a, const QImage& b, const QRect& area, QRect* box = nullptr)
{
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60) {
                ++changed;
                if (box)
                    *box |= QRect(x, y, 1, 1);
            }
        }
    return changed;
}
} // namespace

TEST(EndToEnd, ProgramOpensAScanAndDrawsIt)
{
    const std::string scan = ScanPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;

    const QImage empty = RunProgram(TestTempDir("e2e-empty"), {});
    const QImage model = RunProgram(TestTempDir("e2e-model"), {QString::fromStdString(scan)});
    ASSERT_FALSE(empty.isNull());
    ASSERT_FALSE(model.isNull());
    ASSERT_EQ(empty.size(), model.size()) << "both runs lay the window out alike";

    // Pixels that the model changed below the menus and tool bars, and where they lie (the
    // tool-bar buttons follow the document: a loaded model enables some of them).
    constexpr int kBarsHeight = 114; // the menu bar and two rows of tool bars
    QRect box;
    const int changed =
        ChangedPixels(empty, model, QRect(0, kBarsHeight, model.width(), model.height() - kBarsHeight), &box);
    const double fraction = static_cast<double>(changed) / (model.width() * model.height());
    EXPECT_GT(fraction, 0.05) << "the fitted arch covers a good part of the view";
    EXPECT_LT(fraction, 0.8);
    // The arch lies inside the view, centred horizontally (the camera fits it).
    const QPoint centre = box.center();
    EXPECT_NEAR(centre.x(), model.width() / 2, model.width() / 8);
    EXPECT_LT(box.bottom(), model.height() - 20) << "the status bar is unchanged";
}

TEST(EndToEnd, WithTheSplitLayoutTheScanIsDrawnInAllThreeViews)
{
    const std::string scan = ScanPath("dental/lower_full_16k.ply");
    if (!std::filesystem::exists(scan))
        GTEST_SKIP() << "shared scan folder absent: " << scan;

    const QImage empty = RunProgram(TestTempDir("e2e-split-empty"), {}, true);
    const QImage model = RunProgram(TestTempDir("e2e-split-model"), {QString::fromStdString(scan)}, true);
    ASSERT_FALSE(empty.isNull());
    ASSERT_FALSE(model.isNull());
    ASSERT_EQ(empty.size(), model.size());
    // Left view (top camera), right-top (front) and right-bottom (left camera): the model
    // changes a share of each. The halves of the window stand for the panes.
    const int w = model.width(), h = model.height();
    const QRect left(0, 0, w / 2 - 10, h), rightTop(w / 2 + 10, 0, w / 2 - 10, h / 2 - 10),
        rightBottom(w / 2 + 10, h / 2 + 10, w / 2 - 10, h / 2 - 10);
    for (const QRect& pane : {left, rightTop, rightBottom}) {
        const double fraction = static_cast<double>(ChangedPixels(empty, model, pane)) / (pane.width() * pane.height());
        EXPECT_GT(fraction, 0.02) << "pane at " << pane.x() << ", " << pane.y();
    }
}
