/*
 * Parses a JSON theme into a colour table and a style document that layouts query by name.
 * fromText checks the text and resolves colour references once, so color() is a plain map lookup,
 * while styles stay as JSON and are read on demand through styleObject. Faults in the text do not
 * stop the load: each is logged and added to problems(), and the usable rest is kept. current()
 * loads the resource on first call and shares the result through a process-wide cache until
 * clearCache().
 */
#include "engine/core/Theme.h"

#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/platform/Log.h"

namespace engine {

using json = nlohmann::json;

// Defined here so that the header needs no JSON include. colors holds only resolved values; doc
// holds the whole parsed object, and stays a null value when parsing failed.
struct Theme::Data {
    json doc;
    std::map<std::string, Color, std::less<>> colors;
};

namespace {

struct Cache {
    // Separate from the pointer so that a missing theme is remembered too and the resource is not
    // looked for on every call.
    bool loaded = false;
    std::shared_ptr<const Theme> theme;
};

Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

Theme::Theme() : data_(std::make_unique<Data>()) {}
// Defaulted here, where Data is complete; unique_ptr could not delete it from the header.
Theme::~Theme() = default;

// Never returns null. Text that is not a JSON object gives a theme with no colours or styles and
// one problem, so callers check problems() rather than the pointer.
std::shared_ptr<const Theme> Theme::fromText(std::string path, std::string_view text) {
    // The constructor is private, which rules out make_shared.
    auto theme = std::shared_ptr<Theme>(new Theme());
    theme->path_ = std::move(path);
    auto problem = [&](std::string message) {
        std::string line = fmt::format("{}: {}", theme->path_, message);
        Log::error("{}", line);
        theme->problems_.push_back(std::move(line));
    };
    // The last argument turns exceptions off: bad text comes back as a discarded value, tested on
    // the next line.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        problem("not a JSON object");
        return theme;
    }
    // A wrong or missing kind is reported, but the colours and styles are still read.
    if (auto kind = doc.find("kind"); kind == doc.end() || *kind != "theme") problem("\"kind\" must be \"theme\"");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "kind" && it.key() != "colors" && it.key() != "styles" && !it.key().starts_with('_'))
            problem(fmt::format("unknown key \"{}\" (a theme has \"colors\" and \"styles\")", it.key()));

    // Colours: "#RRGGBB[AA]", or "@other" naming another colour of the theme.
    const json& colors = doc.contains("colors") ? doc["colors"] : json::object();
    if (!colors.is_object()) problem("\"colors\" must be an object of name: \"#RRGGBB[AA]\"");
    else
        for (auto it = colors.begin(); it != colors.end(); ++it) {
            std::string name = it.key();
            const json* v = &*it;
            // Follows references through the raw JSON, so the order in which colours are defined
            // does not matter. With "coins": "@primary" and "primary": "#FFC400", one hop moves v
            // to the primary entry and the loop ends on a literal, stored under "coins".
            for (int hops = 0; v && v->is_string() && v->get_ref<const std::string&>().starts_with('@'); ++hops) {
                const std::string other = v->get<std::string>().substr(1);
                auto next = colors.find(other);
                // A chain without a loop can visit each colour only once, so more hops than
                // colours proves a cycle. For "a": "@b" and "b": "@a" the limit is 2, and the
                // fourth pass, with hops at 3, reports it.
                if (hops > static_cast<int>(colors.size()) || next == colors.end()) {
                    problem(hops > static_cast<int>(colors.size())
                                ? fmt::format("colour \"{}\" refers to itself", name)
                                : fmt::format("colour \"{}\": no colour \"{}\"", name, other));
                    v = nullptr;
                    break;
                }
                v = &*next;
            }
            // A reference that failed was reported in the loop; the colour is left out, and
            // color() will answer nullopt for it.
            if (!v) continue;
            std::optional<Color> c = v->is_string() ? Color::parse(v->get<std::string>()) : std::nullopt;
            // The leading '#' is required here whatever else Color::parse may accept. If c is set,
            // v is known to be a string, which get_ref relies on.
            if (!c || v->get_ref<const std::string&>().front() != '#')
                problem(fmt::format("colour \"{}\" must be \"#RRGGBB\", \"#RRGGBBAA\" or \"@name\", got {}", name,
                                    v->dump()));
            else theme->data_->colors.emplace(std::move(name), *c);
        }

    // Styles: name -> { component type -> { field: value } }.
    const json& styles = doc.contains("styles") ? doc["styles"] : json::object();
    if (!styles.is_object()) problem("\"styles\" must be an object of name: { type: { fields } }");
    else
        for (auto it = styles.begin(); it != styles.end(); ++it) {
            if (!it->is_object() || it->empty()) {
                problem(fmt::format("style \"{}\" must be an object of component type: {{ fields }}", it.key()));
                continue;
            }
            // Only shapes are checked here. Whether a component type or a field exists is not
            // tested, so a misspelt name passes this step.
            for (auto e = it->begin(); e != it->end(); ++e)
                if (!e->is_object())
                    problem(fmt::format("style \"{}\": \"{}\" must be an object of fields", it.key(), e.key()));
                else if (e->contains("type") || e->contains("enabled") || e->contains("style"))
                    problem(fmt::format("style \"{}\": \"{}\" sets fields only (no \"type\", \"enabled\" or \"style\")",
                                        it.key(), e.key()));
        }
    // The document is kept whole, including entries reported above, which is why the readers below
    // test shapes again.
    theme->data_->doc = std::move(doc);
    return theme;
}

std::shared_ptr<const Theme> Theme::current() {
    Cache& c = cache();
    if (!c.loaded) {
        // Set before loading, so a missing or unreadable resource also counts as loaded and is
        // tried again only after clearCache().
        c.loaded = true;
        c.theme = nullptr;
        if (Resources::exists(kPath, ResourceKind::Text))
            if (auto text = Resources::loadText(kPath)) c.theme = fromText(std::string(kPath), *text);
    }
    return c.theme;
}

// The next current() reads the resource again. Holders of the old shared_ptr keep a working theme
// with the old values.
void Theme::clearCache() { cache() = {}; }

std::optional<Color> Theme::color(std::string_view name) const {
    auto it = data_->colors.find(name);
    if (it == data_->colors.end()) return std::nullopt;
    return it->second;
}

namespace {
// Returns a pointer into doc, valid as long as the theme lives, or null when the style is absent
// or not an object. On the null document of a failed parse, find gives end(), so that case needs
// no check of its own.
const json* styleObject(const json& doc, std::string_view name) {
    auto s = doc.find("styles");
    if (s == doc.end() || !s->is_object()) return nullptr;
    auto it = s->find(name);
    return it != s->end() && it->is_object() ? &*it : nullptr;
}
}  // namespace

bool Theme::hasStyle(std::string_view name) const { return styleObject(data_->doc, name) != nullptr; }

// An unknown name gives an empty list, the same as a style without usable entries; hasStyle tells
// the two apart. Entries whose value is not an object are skipped.
std::vector<Theme::Entry> Theme::style(std::string_view name) const {
    std::vector<Entry> out;
    if (const json* s = styleObject(data_->doc, name))
        for (auto it = s->begin(); it != s->end(); ++it)
            if (it->is_object()) out.push_back({it.key(), FieldValue(&*it)});
    return out;
}

std::vector<std::string> Theme::styleNames() const {
    std::vector<std::string> out;
    auto s = data_->doc.find("styles");
    if (s != data_->doc.end() && s->is_object())
        for (auto it = s->begin(); it != s->end(); ++it) out.push_back(it.key());
    return out;
}

std::vector<std::string> Theme::colorNames() const {
    std::vector<std::string> out;
    for (const auto& [name, c] : data_->colors) out.push_back(name);
    return out;
}

}  // namespace engine
