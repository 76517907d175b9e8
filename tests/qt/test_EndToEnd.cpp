// The real program, started as its own process on a scan: its window image (taken by the
// program's QNL_SNAPSHOT hook once the window has been painted) shows the model.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>

#include "tests/support/TestSupport.h"

namespace {
// The shared scan folder (QNL_SHARED_DATA_DIR in the environment overrides the build's).
std::string ScanPath(const std::string& relative)
{
    const char* dir = std::getenv("QNL_SHARED_DATA_DIR");
    return dir && *dir ? std::string(dir) + "/" + relative : SharedDataPath(relative);
}

// Runs the program with the arguments and a fresh profile; returns its window image (null
// when the program did not end by itself or saved nothing).
QImage RunProgram(const std::filesystem::path& folder, const QStringList& arguments)
{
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
    int changed = 0;
    QRect box;
    for (int y = kBarsHeight; y < model.height(); ++y)
        for (int x = 0; x < model.width(); ++x) {
            const QColor a = empty.pixelColor(x, y), b = model.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60) {
                ++changed;
                box |= QRect(x, y, 1, 1);
            }
        }
    const double fraction = static_cast<double>(changed) / (model.width() * model.height());
    EXPECT_GT(fraction, 0.05) << "the fitted arch covers a good part of the view";
    EXPECT_LT(fraction, 0.8);
    // The arch lies inside the view, centred horizontally (the camera fits it).
    const QPoint centre = box.center();
    EXPECT_NEAR(centre.x(), model.width() / 2, model.width() / 8);
    EXPECT_LT(box.bottom(), model.height() - 20) << "the status bar is unchanged";
}
