/*
 * Finds the layout files under a folder, binds each one and gathers what goes wrong as plain text
 * lines, so a test can show all the problems at once. The full check lists the paths, puts the
 * folder at the front of the process-wide resource roots, checks the theme if it is stored there,
 * then goes through the layouts. A layout that binds without problems can also be run for two
 * frames per requested screen size, where logged errors become problems. The resource roots and
 * the layout cache are shared state, so the roots are put back and the cache emptied before a
 * normal return.
 */
#include "engine/testing/LayoutCheck.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layout.h"
#include "engine/core/Resources.h"
#include "engine/core/Theme.h"
#include "engine/platform/Log.h"
#include "engine/testing/TestApp.h"

namespace engine::testing {

namespace fs = std::filesystem;

std::vector<std::string> listLayouts(const fs::path& root) {
    std::vector<std::string> out;
    std::error_code ec;
    // Opening and advancing the iterator report through ec, so a root that cannot be opened gives
    // an empty list, and an error midway ends the walk with what was found so far.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        if (!Layout::looksLikeLayout(ss.str())) continue;
        fs::path rel = fs::relative(it->path(), root, ec);
        rel.replace_extension();
        // Forward slashes on every platform: root/popup/LoadPopup.json becomes "popup/LoadPopup".
        out.push_back(rel.generic_string());
    }
    // Directory order is unspecified; sorting keeps the problem list in the same order from run to
    // run.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> checkTheme() {
    const auto theme = Theme::current();
    if (!theme) return {fmt::format("{}: no theme", Theme::kPath)};
    std::vector<std::string> problems = theme->problems();
    // Every style on a throw-away node, each entry on a component of its type: the fields and
    // values of styles no layout uses yet are checked as a layout's own would be.
    nlohmann::json root = {{"name", "Theme"}, {"children", nlohmann::json::array()}};
    for (const std::string& name : theme->styleNames()) {
        nlohmann::json node = {{"name", name}, {"components", nlohmann::json::array()}};
        for (const Theme::Entry& e : theme->style(name)) {
            // An unknown type is reported here and left out of the node. A registered type without
            // a create function is skipped silently, as no component of it can be made.
            const ComponentTypeInfo* info = ComponentRegistry::find(e.type);
            if (!info)
                problems.push_back(
                    fmt::format("{}: style \"{}\": unknown component type \"{}\"", theme->path(), name, e.type));
            else if (info->create) node["components"].push_back({{"type", e.type}, {"style", name}});
        }
        root["children"].push_back(std::move(node));
    }
    if (auto layout = Layout::fromText(theme->path(), root.dump())) {
        auto found = layout->check();
        problems.insert(problems.end(), found.begin(), found.end());
    }
    return problems;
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
    // Layouts cached under the previous roots must not answer for the same paths now; the second
    // clear below does the same for the caller.
    Layout::clearCache();
    // The theme is checked with the layouts of the folder that holds it.
    if (Resources::resolveFile(Theme::kPath, ResourceKind::Text) == root / (std::string(Theme::kPath) + ".json")) {
        auto found = checkTheme();
        problems.insert(problems.end(), found.begin(), found.end());
    }
    for (const std::string& path : paths) {
        auto found = Layout::check(path);
        problems.insert(problems.end(), found.begin(), found.end());
        // Frames run only for a layout that bound without problems, so binding faults are not
        // reported again as run-time errors.
        if (!found.empty() || options.screenSizes.empty()) continue;
        if (App::current() != nullptr) {
            problems.push_back(path + ": checkAllLayouts cannot run frames while another App runs");
            continue;
        }
        for (Vec2 size : options.screenSizes) {
            // Declared outside the inner block so that it outlives the app: errors logged during
            // the app's teardown are captured too, before the lines are read.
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
