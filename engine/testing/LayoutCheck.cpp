/*
 * Collects layout problems as lines of text. It finds the layout files under a folder, checks each
 * one, and when screen sizes are given also runs those without findings in a temporary app and
 * gathers the errors they log. Resource roots and the layout cache are shared state, so the roots
 * are swapped before the loop and put back after it, with the cache cleared both times.
 */
#include "engine/testing/LayoutCheck.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Layout.h"
#include "engine/core/Resources.h"
#include "engine/platform/Log.h"
#include "engine/testing/TestApp.h"

namespace engine::testing {

namespace fs = std::filesystem;

std::vector<std::string> listLayouts(const fs::path& root) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error_code overloads, a root that cannot be opened or a step that fails ends the
    // walk, and the paths found so far are returned.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        if (!Layout::looksLikeLayout(ss.str())) continue;
        fs::path rel = fs::relative(it->path(), root, ec);
        rel.replace_extension();
        out.push_back(rel.generic_string());
    }
    // Directory iteration order is unspecified; sorting keeps reports in a stable order.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> checkAllLayouts(const fs::path& root, const LayoutCheckOptions& options) {
    std::vector<std::string> problems;
    if (!fs::is_directory(root)) return {"checkAllLayouts: no folder " + root.string()};
    const std::vector<std::string> paths = listLayouts(root);
    // The layouts' own references (sprites, nested layouts) resolve under `root` first.
    const std::vector<fs::path> savedRoots = Resources::roots();
    std::vector<fs::path> roots = savedRoots;
    roots.insert(roots.begin(), root);
    Resources::setRoots(roots);
    Layout::clearCache();
    for (const std::string& path : paths) {
        auto found = Layout::check(path);
        problems.insert(problems.end(), found.begin(), found.end());
        // A layout with findings is not run, so its report holds binding problems only.
        if (!found.empty() || options.screenSizes.empty()) continue;
        if (App::current() != nullptr) {
            problems.push_back(path + ": checkAllLayouts cannot run frames while another App runs");
            continue;
        }
        for (Vec2 size : options.screenSizes) {
            // Declared outside the inner block so it outlives the app and also catches errors
            // logged during teardown.
            LogCapture capture;
            {
                TestAppOptions o;
                o.screenSize = size;
                TestApp app(o);
                Scene& scene = SceneManager::createScene("LayoutCheck");
                Layout::instantiate(path, scene.root());
                app.step(2);
            }
            for (const LogLine& line : capture.lines())
                if (line.level == LogLevel::Error)
                    problems.push_back(fmt::format("{} at {}x{}: {}", path, size.x, size.y, line.text));
        }
    }
    Resources::setRoots(savedRoots);
    Layout::clearCache();
    return problems;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace engine::testing
