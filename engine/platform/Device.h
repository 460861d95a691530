#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class PlatformKind { Android, IOS, Unknown };

// Facts about the device and the few things the game asks of it. The window layer feeds screen
// size, safe area and keyboard height; tests override the rest. Main thread only, except
// quitRequested().
class Device {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };
    struct Rect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    static PlatformKind platform();
    static std::string_view platformName();                     // "Android", "iOS" or "Unknown"
    static void setPlatform(std::optional<PlatformKind> kind);  // nullopt: the real one

    // The first preferred language as a lower-case ISO 639 code ("fr", "en"); empty if unknown.
    static std::string systemLanguage();
    static void setSystemLanguage(std::optional<std::string> code);

    static std::string operatingSystem();  // such as "Linux 6.1.0-18-amd64 x86_64"
    static std::string appVersion();

    static Size screenSize();  // default 1080 x 1920
    static void setScreenSize(Size size);
    static Rect safeArea();  // default: the whole screen
    static void setSafeArea(std::optional<Rect> area);

    static int keyboardHeight();  // on-screen keyboard height in pixels; 0 off Android
    static void setKeyboardHeight(int pixels);

    // Opens a link in the browser. The default handler only logs it (headless); the window build
    // installs one that opens it for real (systemOpenUrl).
    using UrlHandler = std::function<void(std::string_view)>;
    static void openUrl(std::string_view url);
    static void setOpenUrlHandler(UrlHandler handler);  // empty: back to logging
    static bool systemOpenUrl(std::string_view url);    // through SDL

    static void requestQuit();
    static bool quitRequested();
    static void clearQuitRequest();

    static void resetForTests();  // forgets every override and fed value
};

}  // namespace engine
