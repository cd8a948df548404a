// QtUISupportLayer/Sources/tests/GQUITestSupport.h - the started layer, the stand-in host's
// modal state behind the layer's hooks, folders, the artwork folder, pixels and screenshots of the
// Qt UI layer's tests.
#ifndef QTUISUPPORTLAYER_SOURCES_TESTS_GQUITESTSUPPORT_H
#define QTUISUPPORTLAYER_SOURCES_TESTS_GQUITESTSUPPORT_H
#include "GFileSystem.h"
#include "GPathName.h"
#include "GQUISupport.h"
#include "GQtUISupportLayer.h"
#include "GQtUITestSupport.h"
#include "GString.h"
#include "HostQtSupport.h"
#include "HostTestSupport.h"
#include "ModalStateRecorder.h"
#include "StandInHost.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <w32windowtable.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

using standin::MakeTestFolder;

/// The stand-in's name of a host path: drive Z is the host's root.
inline GPathName ToGPathName(const std::filesystem::path& path)
{
    GPathName name;
    name.SetNativePathString(GString(standin::WindowsPath(path).c_str()));
    return name;
}

/// The host's modal-state utility behind the layer's begin- and end-modal hooks: each begin takes
/// a token, each end gives the last one back. Installed for one scope.
class ScopedModalHooks
{
public:
    explicit ScopedModalHooks(standin::ModalStateRecorder& recorder)
    {
        sRecorder = &recorder;
        GQtUISupportLayer::SetBeginModalCallback(&Begin);
        GQtUISupportLayer::SetEndModalCallback(&End);
    }
    ~ScopedModalHooks()
    {
        GQtUISupportLayer::SetBeginModalCallback(nullptr);
        GQtUISupportLayer::SetEndModalCallback(nullptr);
        sRecorder = nullptr;
        sTokens.clear();
    }
    ScopedModalHooks(const ScopedModalHooks&) = delete;
    ScopedModalHooks& operator=(const ScopedModalHooks&) = delete;

private:
    static void Begin(HWND) { sTokens.push_back(sRecorder->Begin()); }
    static void End(HWND)
    {
        // An end without a begin gives back a token that is not out, which the recorder refuses.
        const int32_t token = sTokens.empty() ? -1 : sTokens.back();
        if (!sTokens.empty()) sTokens.pop_back();
        sRecorder->End(token);
    }

    static inline standin::ModalStateRecorder* sRecorder = nullptr;
    static inline std::vector<int32_t> sTokens;
};

/// The layer started for one test (making the application when there is none), with its
/// geometry file in a new folder; stopped again at the end.
class ScopedLayer
{
public:
    ScopedLayer() : mFolder(MakeTestFolder("geometry"))
    {
        GQtUISupportLayer::SetGeometrySettingsFile(ToGPathName(mFolder / "UIGeometrySettings.ini"));
        GQtUISupportLayer::Initialize();
        // The window table knows Qt's windows by their handles, as Windows does.
        standin::InstallQtWindowResolver();
    }
    ~ScopedLayer()
    {
        W32SetWindowResolver(nullptr);
        GQtUISupportLayer::Finalize();
        GQtUISupportLayer::SetGeometrySettingsFile(GPathName());
    }
    ScopedLayer(const ScopedLayer&) = delete;
    ScopedLayer& operator=(const ScopedLayer&) = delete;

    std::filesystem::path GetGeometryFile() const { return mFolder / "UIGeometrySettings.ini"; }

private:
    std::filesystem::path mFolder;
};

/// A test of the layer started inside a stand-in host whose shown Qt main window is the parent
/// of all dialogs, with the host's modal-state utility behind the layer's hooks.
class GQUIHostedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLayer = std::make_unique<ScopedLayer>();
        mHost = std::make_unique<standin::StandInHost>();
        mMainWindow = std::make_unique<standin::HostMainWindow>(*mHost);
        mMainWindow->show();
        sHostWindow = mHost->GetMainWindow();
        GQtUISupportLayer::SetMainWindowProvider(&Provider);
        mHooks = std::make_unique<ScopedModalHooks>(mHost->GetModalStates());
    }
    void TearDown() override
    {
        mHooks.reset();
        GQtUISupportLayer::SetMainWindowProvider(nullptr);
        mMainWindow.reset();
        mHost.reset();
        mLayer.reset();
    }

    static HWND Provider() { return sHostWindow; }
    standin::ModalStateRecorder& Modal() { return mHost->GetModalStates(); }

    static inline HWND sHostWindow = nullptr;
    std::unique_ptr<ScopedLayer> mLayer;
    std::unique_ptr<standin::StandInHost> mHost;
    std::unique_ptr<standin::HostMainWindow> mMainWindow;
    std::unique_ptr<ScopedModalHooks> mHooks;
};

/// The artwork folder (special folder 54) in a new folder of its own for one scope, where the
/// layer's images are looked up by name.
class ScopedArtworkFolder
{
public:
    ScopedArtworkFolder() : mFolder(MakeTestFolder("artwork"))
    {
        GFileSystem::AddSpecialPath(54, ToGPathName(mFolder));
        mHostFolder = QString::fromStdString(mFolder.string());
    }
    ~ScopedArtworkFolder()
    {
        GFileSystem::RemoveSpecialPath(54);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    ScopedArtworkFolder(const ScopedArtworkFolder&) = delete;
    ScopedArtworkFolder& operator=(const ScopedArtworkFolder&) = delete;

    /// A width × height PNG of one colour under the name; false when it could not be written.
    bool AddImage(const QString& name, int width, int height, const QColor& color) const
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(color);
        return image.save(GetFile(name), "PNG");
    }
    /// The host path of a file in the folder.
    QString GetFile(const QString& name) const { return mHostFolder + QLatin1Char('/') + name; }
    const QString& GetHostFolder() const { return mHostFolder; }

private:
    std::filesystem::path mFolder;
    QString mHostFolder;
};

/// A test with an artwork folder of its own, empty at start.
class GQUIArtworkTest : public ::testing::Test
{
protected:
    ScopedArtworkFolder mArtwork;
};

// Pixels of grabbed widgets (QWidget::grab().toImage()).

/// The colour of one pixel, opaque or not; invalid outside the image.
inline QColor ColorAt(const QImage& image, const QPoint& point)
{
    return image.rect().contains(point) ? image.pixelColor(point) : QColor();
}

/// How many pixels of the rectangle (cut to the image) have exactly the colour's RGB and alpha.
inline int CountPixels(const QImage& image, const QRect& area, const QColor& color)
{
    const QRect inside = area.intersected(image.rect());
    const QRgb wanted = color.rgba();
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (image.pixel(x, y) == wanted) ++count;
    return count;
}

/// Shows the window and makes it the active one, as a user's click would; false when the window
/// system never activates it.
inline bool ShowActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

inline HWND HandleOf(const QWidget* widget)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(widget->winId()));
}

#endif // QTUISUPPORTLAYER_SOURCES_TESTS_GQUITESTSUPPORT_H
