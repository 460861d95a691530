/*
 * Turns JSON layout documents into trees of nodes with components. Documents are loaded through a
 * cache keyed by path, and a Builder walks one of them in two passes: the first creates the nodes
 * and components and queues the components' fields, the second applies theme styles and fields.
 * The second pass waits for the complete tree, so a reference or listener may name a node that
 * appears later in the document. Nested layouts are built inside the same pass but keep their own
 * scope for node names. Mistakes in a document are reported and building carries on, which lets a
 * check be an ordinary build whose tree is dropped.
 */
#include "engine/core/Layout.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/LayoutRef.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Theme.h"
#include "engine/platform/Log.h"

namespace engine {

using json = nlohmann::json;

// The parsed document. Queued components hold pointers into it while a build runs, so it must
// neither change nor be destroyed before binding is done.
struct Layout::Data {
    json doc;
};

namespace {

// The transparent comparator lets find() take a string_view without building a std::string first.
// Failed loads are not stored here.
std::map<std::string, std::shared_ptr<const Layout>, std::less<>>& cache() {
    static std::map<std::string, std::shared_ptr<const Layout>, std::less<>> c;
    return c;
}

// Keys starting with '_' are notes in the document and are skipped wherever unknown keys would be
// reported. The empty test comes first because front() on an empty view is undefined.
bool isComment(std::string_view key) { return !key.empty() && key.front() == '_'; }

// Use one Builder for one buildRoot() call: the instances and queued components are not reset
// between runs. Through FieldContext it also answers the questions field setters ask while
// binding, using cur_ to know which component is meant.
class Builder final : public FieldContext {
public:
    // Instance 0 is the outermost layout. Its path prefixes errors found before binding, and its
    // tree is the last place searched for a listener's target.
    Builder(std::string path, std::vector<std::string>* sink) : sink_(sink) {
        instances_.push_back({std::move(path), nullptr});
    }

    // The root must be recorded before bindAll(), because node references are resolved from it.
    // Putting the layout's own path on the include stack lets a nested layout that leads back here
    // be caught.
    std::unique_ptr<Node> buildRoot(const json& doc) {
        includeStack_.push_back(instances_[0].path);
        auto root = buildNode(doc, 0, true);
        includeStack_.pop_back();
        instances_[0].root = root.get();
        bindAll();
        return root;
    }

    // --- FieldContext ---
    Component& self() override { return *cur_->component; }

    // Resolves "#Name", "#Name/child" or "#." (the component's own node). For "#Panel/Title",
    // "Panel" is looked for first as the instance's root and then among its descendants, and
    // "Title" is found from there. The search starts at the root of the component's own layout
    // instance, so a nested layout cannot reach its includer's nodes this way. The root is matched
    // by its name at bind time, which the including layout may have changed.
    Node* resolveNode(std::string_view ref) override {
        if (ref.empty() || ref.front() != '#') {
            error(fmt::format("a node reference starts with '#', got \"{}\"", ref));
            return nullptr;
        }
        ref.remove_prefix(1);
        if (ref == ".") return cur_->node;
        const auto slash = ref.find('/');
        const std::string_view first = ref.substr(0, slash);
        Node* scope = instances_[static_cast<std::size_t>(cur_->instance)].root;
        Node* found = nullptr;
        if (scope) {
            if (scope->name() == first) found = scope;
            else found = scope->findDescendant(first);
        }
        if (found && slash != std::string_view::npos) found = found->find(ref.substr(slash + 1));
        if (!found) error(fmt::format("no node \"#{}\" in this layout", ref));
        return found;
    }

    // Reports a malformed path separately from a well-formed path with no resource behind it, so
    // the two mistakes read differently in the log.
    bool checkResource(std::string_view path, ResourceKind kind) override {
        if (!Resources::isValidPath(path)) {
            error(fmt::format("\"{}\" is not a valid resource path", path));
            return false;
        }
        if (Resources::exists(path, kind)) return true;
        const char* what = kind == ResourceKind::Sprite   ? "sprite"
                           : kind == ResourceKind::Layout ? "layout"
                                                          : "resource";
        error(fmt::format("no {} \"{}\"", what, path));
        return false;
    }

    // While a component is being bound the message names the layout instance, node path, component
    // type and field, plus the style if the value came from one. Otherwise it falls back to
    // nodeWhere_, which must have been set beforehand. The line is logged before it is moved into
    // the sink.
    void error(std::string_view message) override {
        std::string where = instances_[static_cast<std::size_t>(cur_ ? cur_->instance : 0)].path;
        std::string line;
        if (cur_) {
            line = fmt::format("{}: {}: {}.{}: {}{}", where, nodePath(cur_->node), cur_->info->name, field_, message,
                               fromStyle_.empty() ? std::string() : fmt::format(" (style \"{}\")", fromStyle_));
        } else {
            line = fmt::format("{}: {}{}", where, nodeWhere_.empty() ? std::string() : nodeWhere_ + ": ", message);
        }
        Log::error("{}", line);
        if (sink_) sink_->push_back(std::move(line));
    }

    // The result is false in all cases, so a converter can report and fail in one return
    // statement.
    bool typeError(std::string_view expected, const FieldValue& got) override {
        error(fmt::format("expected {}, got {}", expected, got.describe()));
        return false;
    }

    // Accepts null (no listeners), one listener, or a list. An entry that fails to resolve is
    // reported and left out, while the others in the list are still bound.
    std::vector<Binding> resolveHandlers(const FieldValue& value, ArgKind eventArg) override {
        std::vector<Binding> out;
        if (value.isNull()) return out;
        if (value.isArray()) {
            for (std::size_t i = 0; i < value.size(); ++i) resolveOne(value.at(i), eventArg, out);
        } else {
            resolveOne(value, eventArg, out);
        }
        return out;
    }

    // An unregistered type falls back to the implementation-defined name from type_info, which is
    // good enough for a message.
    std::string typeName(std::type_index type) override {
        if (const ComponentTypeInfo* info = ComponentRegistry::find(type)) return info->name;
        return type.name();
    }

private:
    // One use of a layout within the build. The same path included twice gives two instances, each
    // with its own root, which stays null until that subtree has been built.
    struct Instance {
        std::string path;
        Node* root;
    };
    // Fields a theme style sets on one component, applied before the component's own.
    struct StyleLayer {
        std::string style;
        FieldValue fields;
    };
    // A created component waiting for its fields. The instance is kept as an index because
    // instances_ may reallocate as more nested layouts are added. The fields pointer leads into a
    // layout's document; for a nested layout the cache is what keeps that document alive until
    // binding, so the cache must not be cleared during a build.
    struct Pending {
        Component* component;
        const json* fields;  // the component's object in the layout
        const ComponentTypeInfo* info;
        Node* node;
        int instance;
        std::vector<StyleLayer> styles;
    };

    static std::string nodePath(const Node* n) { return n ? n->path() : std::string("?"); }

    // Hides the current component so that error() uses nodeWhere_ instead of a field location,
    // then restores it.
    void plainError(std::string message) {
        const Pending* saved = cur_;
        cur_ = nullptr;
        error(message);
        cur_ = saved;
    }

    // Builds one node and its subtree, and returns a node even on failure: something that is not
    // an object becomes a "?" placeholder, so the caller has a child to attach and later mistakes
    // are reported in the same run.
    std::unique_ptr<Node> buildNode(const json& j, int instance, bool isRoot, const std::string& parentWhere = {}) {
        if (!j.is_object()) {
            nodeWhere_ = parentWhere;
            plainError("a node must be a JSON object");
            return std::make_unique<Node>("?");
        }
        // Beside a parent, "layout" means an include. At the root of a document it is not treated
        // as one and ends up reported as an unknown key.
        if (auto it = j.find("layout"); it != j.end() && !isRoot) return buildNested(j, *it, instance, parentWhere);

        std::string name = "Node";
        if (auto it = j.find("name"); it != j.end() && it->is_string()) {
            name = it->get<std::string>();
        } else {
            nodeWhere_ = parentWhere;
            plainError(it == j.end() ? "a node needs a \"name\"" : "\"name\" must be a string");
        }
        auto node = std::make_unique<Node>(name);
        const std::string where = parentWhere.empty() ? name : parentWhere + "/" + name;
        nodeWhere_ = where;
        std::string nodeStyle;
        // Components and children wait until this loop is over, because the node's style has to be
        // known before the first component is queued.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "name" || key == "components" || key == "children" || isComment(key)) continue;
            if (key == "style") {
                if (it->is_string() && themeStyle(it->get<std::string>())) nodeStyle = it->get<std::string>();
                else if (!it->is_string()) plainError("\"style\" must be the name of a theme style");
                continue;
            }
            // "kind" marks the type of document, so it is accepted at the root but reported on an
            // inner node.
            if (key == "kind" && isRoot) continue;
            if (key == "active") {
                if (it->is_boolean()) node->setActive(it->get<bool>());
                else plainError("\"active\" must be true or false");
            } else if (key == "rect") {
                applyRect(*node, *it);
            } else {
                plainError(fmt::format("unknown node key \"{}\"", key));
            }
        }
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) {
                nodeWhere_ = where;
                plainError("\"components\" must be a list");
            } else {
                // Everything queued from this index on belongs to this node, as its children are
                // built later. checkNodeStyle() relies on that.
                const std::size_t first = pending_.size();
                for (const json& c : *it) addComponent(*node, c, instance, where, nodeStyle);
                if (!nodeStyle.empty()) checkNodeStyle(nodeStyle, first, where);
            }
        } else if (!nodeStyle.empty()) {
            // With no components the range to search is empty, so the style is reported as fitting
            // nothing.
            checkNodeStyle(nodeStyle, pending_.size(), where);
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) {
                nodeWhere_ = where;
                plainError("\"children\" must be a list");
            } else {
                for (const json& c : *it) node->addChild(buildNode(c, instance, false, where));
            }
        }
        return node;
    }

    // Builds the included layout as a new instance and then applies the keys given beside
    // "layout", so they override what the included root set for itself.
    std::unique_ptr<Node> buildNested(const json& j, const json& ref, int outer, const std::string& parentWhere) {
        nodeWhere_ = parentWhere;
        std::unique_ptr<Node> node;
        const std::string path = ref.is_string() ? ref.get<std::string>() : std::string();
        std::shared_ptr<const Layout> nested;
        if (path.empty()) {
            plainError("\"layout\" must be a layout path");
        } else if (std::find(includeStack_.begin(), includeStack_.end(), path) != includeStack_.end()) {
            plainError(fmt::format("layout \"{}\" includes itself", path));
        } else if (!(nested = Layout::load(path))) {
            plainError(fmt::format("no layout \"{}\"", path));
        }
        if (nested) {
            const int idx = static_cast<int>(instances_.size());
            instances_.push_back({path, nullptr});
            includeStack_.push_back(path);
            node = buildNode(nested->data().doc, idx, true);
            includeStack_.pop_back();
            instances_[static_cast<std::size_t>(idx)].root = node.get();
        } else {
            node = std::make_unique<Node>("?");
        }
        // Building the nested tree left nodeWhere_ at some inner node, so it is set back before
        // the override keys are checked.
        nodeWhere_ = parentWhere;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "layout" || isComment(key)) continue;
            if (key == "name" && it->is_string()) node->setName(it->get<std::string>());
            else if (key == "active" && it->is_boolean()) node->setActive(it->get<bool>());
            else if (key == "rect") applyRect(*node, *it, true);
            else plainError(fmt::format("\"{}\" cannot be set beside \"layout\" (only name, active, rect)", key));
        }
        (void)outer;
        return node;
    }

    // The theme's style of that name, or nullptr (reported).
    const Theme* themeStyle(const std::string& name) {
        if (!theme_) theme_ = Theme::current();
        if (!theme_) {
            plainError(fmt::format("style \"{}\": there is no theme ({})", name, Theme::kPath));
            return nullptr;
        }
        if (!theme_->hasStyle(name)) {
            plainError(fmt::format("unknown style \"{}\" (not in {})", name, theme_->path()));
            return nullptr;
        }
        return theme_.get();
    }

    // A node's style must fit at least one of the node's components (a button look may carry
    // entries for either kind of button); one that fits none would lose the look without a word.
    void checkNodeStyle(const std::string& name, std::size_t first, const std::string& where) {
        for (std::size_t i = first; i < pending_.size(); ++i)
            for (const StyleLayer& layer : pending_[i].styles)
                if (layer.style == name) return;
        nodeWhere_ = where;
        plainError(fmt::format("style \"{}\" has nothing for the components of this node", name));
    }

    // Needs a successful themeStyle() call first, since it uses theme_ without a test. An entry
    // also fits components derived from its type, and several entries may fit one component, each
    // adding a layer in theme order.
    void addStyleLayers(Pending& p, const std::string& name, bool required) {
        bool any = false;
        for (const Theme::Entry& e : theme_->style(name))
            if (ComponentRegistry::isA(*p.info, e.type)) {
                p.styles.push_back({name, e.fields});
                any = true;
            }
        if (!any && required) plainError(fmt::format("style \"{}\" has nothing for {}", name, p.info->name));
    }

    // Creates the component at once but leaves its fields for bindAll(). Only "enabled" is set
    // here. A component with a missing, unknown or abstract type is reported and skipped, and its
    // siblings go on.
    void addComponent(Node& node, const json& c, int instance, const std::string& where, const std::string& nodeStyle) {
        nodeWhere_ = where;
        if (!c.is_object()) {
            plainError("a component must be a JSON object");
            return;
        }
        auto t = c.find("type");
        if (t == c.end() || !t->is_string()) {
            plainError("a component needs a \"type\"");
            return;
        }
        const std::string type = t->get<std::string>();
        const ComponentTypeInfo* info = ComponentRegistry::find(type);
        if (!info) {
            plainError(fmt::format("unknown component type \"{}\"", type));
            return;
        }
        if (!info->create) {
            plainError(fmt::format("component type \"{}\" cannot be created (abstract)", type));
            return;
        }
        Component* comp = ComponentRegistry::create(type, node);
        if (auto e = c.find("enabled"); e != c.end()) {
            if (e->is_boolean()) comp->setEnabled(e->get<bool>());
            else plainError("\"enabled\" must be true or false");
        }
        Pending p{comp, &c, info, &node, instance, {}};
        // The node's style is optional for a single component, as it may be meant for a sibling. A
        // style named by the component itself must fit it. The order matters: the component's
        // layers come last, so their values are applied over the node's.
        if (!nodeStyle.empty()) addStyleLayers(p, nodeStyle, false);
        if (auto s = c.find("style"); s != c.end()) {
            if (!s->is_string()) plainError("\"style\" must be the name of a theme style");
            else if (themeStyle(s->get<std::string>())) addStyleLayers(p, s->get<std::string>(), true);
        }
        pending_.push_back(std::move(p));
    }

    // cur_ points into pending_, so nothing may be added to the queue while this runs. field_ and
    // fromStyle_ are set before each apply() so that an error raised inside it names the right
    // field and style.
    void bindAll() {
        for (const Pending& p : pending_) {
            cur_ = &p;
            // Theme styles first (node style, then the component's), each field only where the
            // component does not give its own.
            for (const StyleLayer& layer : p.styles) {
                fromStyle_ = layer.style;
                for (const std::string& key : layer.fields.keys()) {
                    if (p.fields->contains(key) || isComment(key)) continue;
                    field_ = key;
                    if (const FieldInfo* f = p.info->findField(key))
                        f->apply(*p.component, layer.fields.get(key), *this);
                    else error("unknown field");
                }
            }
            // Cleared so that errors in the component's own fields are not blamed on the last
            // style.
            fromStyle_.clear();
            for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
                const std::string& key = it.key();
                // These keys were already handled when the component was created and are not
                // fields of its type.
                if (key == "type" || key == "enabled" || key == "style" || isComment(key)) continue;
                field_ = key;
                const FieldInfo* f = p.info->findField(key);
                if (!f) {
                    error("unknown field");
                    continue;
                }
                f->apply(*p.component, FieldValue(&*it), *this);
            }
            cur_ = nullptr;
        }
    }

    // `overriding`: keys given beside a nested "layout" change only what they name.
    void applyRect(Node& node, const json& r, bool overriding = false) {
        if (!r.is_object()) {
            plainError("\"rect\" must be an object");
            return;
        }
        RectTransform& rt = node.rect();
        // The helpers write to the output and return true only for a well-formed value. A missing
        // key is silent and a malformed one is reported, and in both cases the setter is not
        // called.
        auto vec = [&](const char* key, Vec2& out) -> bool {
            auto it = r.find(key);
            if (it == r.end()) return false;
            if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
                plainError(fmt::format("rect \"{}\" must be [x, y]", key));
                return false;
            }
            out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
            return true;
        };
        auto num = [&](const char* key, float& out) -> bool {
            auto it = r.find(key);
            if (it == r.end()) return false;
            if (!it->is_number()) {
                plainError(fmt::format("rect \"{}\" must be a number", key));
                return false;
            }
            out = it->get<float>();
            return true;
        };
        // The preset goes first so that an explicit "anchorMin" or "anchorMax" can adjust it.
        if (auto it = r.find("anchor"); it != r.end()) {
            if (!it->is_string() || !rt.applyAnchorPreset(it->get<std::string>()))
                plainError(fmt::format("unknown anchor preset {}", it->dump()));
        }
        Vec2 v;
        float f = 0;
        if (vec("anchorMin", v)) rt.setAnchorMin(v);
        if (vec("anchorMax", v)) rt.setAnchorMax(v);
        if (vec("pivot", v)) rt.setPivot(v);
        if (vec("pos", v)) rt.setAnchoredPosition(v);
        // Must follow the anchors, because the default depends on them. With anchorMin [0, 0] and
        // anchorMax [1, 0], x is stretched and y is fixed, giving a size delta of (0, 100). A
        // malformed "size" is reported and then gets the same default.
        if (vec("size", v)) {
            rt.setSizeDelta(v);
        } else if (!overriding) {
            // A stretched axis fills its anchors by default; a fixed one is 100 units.
            rt.setSizeDelta({rt.anchorMin().x != rt.anchorMax().x ? 0.f : 100.f,
                             rt.anchorMin().y != rt.anchorMax().y ? 0.f : 100.f});
        }
        if (vec("scale", v)) rt.setLocalScale(v);
        if (num("rotation", f)) rt.setRotationZ(f);
        if (num("alpha", f)) node.setAlpha(f);
        static constexpr std::string_view known[] = {"anchor", "anchorMin", "anchorMax", "pivot", "pos",
                                                     "size",   "scale",     "rotation",  "alpha"};
        for (auto it = r.begin(); it != r.end(); ++it)
            if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known) && !isComment(it.key()))
                plainError(fmt::format("unknown rect key \"{}\"", it.key()));
    }

    // Turns one listener entry into a Binding, or reports why it cannot. "#Panel:Menu.open" splits
    // at the first colon into target "#Panel" and call "Menu.open", then at the last dot into type
    // "Menu" and method "open". The object form gives the same parts as "target" and "call", and
    // can add a constant "arg".
    void resolveOne(const FieldValue& entry, ArgKind eventArg, std::vector<Binding>& out) {
        std::string call, target;
        std::optional<FieldValue> constant;
        if (entry.isString()) {
            call = entry.asString();
            if (!call.empty() && call.front() == '#') {
                const auto colon = call.find(':');
                if (colon == std::string::npos) {
                    error(fmt::format("listener \"{}\": expected \"#Node:Type.method\"", call));
                    return;
                }
                target = call.substr(0, colon);
                call = call.substr(colon + 1);
            }
        } else if (entry.isObject()) {
            if (!entry.get("call").isString()) {
                error("a listener object needs \"call\": \"Type.method\"");
                return;
            }
            call = entry.get("call").asString();
            if (entry.has("target")) {
                if (!entry.get("target").isString()) {
                    error("listener \"target\" must be a node reference");
                    return;
                }
                target = entry.get("target").asString();
            }
            if (entry.has("arg")) constant = entry.get("arg");
        } else {
            typeError("a listener \"Type.method\"", entry);
            return;
        }
        // The last dot is the separator, so a type name may itself contain dots. A dot at either
        // end would leave the type or the method empty and is refused.
        const auto dot = call.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == call.size()) {
            error(fmt::format("listener \"{}\": expected \"Type.method\"", call));
            return;
        }
        const std::string typeName = call.substr(0, dot), method = call.substr(dot + 1);
        const ComponentTypeInfo* type = ComponentRegistry::find(typeName);
        if (!type) {
            error(fmt::format("listener \"{}\": unknown component type \"{}\"", call, typeName));
            return;
        }
        const HandlerInfo* h = type->findHandler(method);
        if (!h) {
            error(fmt::format("listener \"{}\": {} has no handler \"{}\"", call, typeName, method));
            return;
        }
        Binding b;
        b.handler = h;
        if (constant) {
            EventArg a;
            const FieldValue& c = *constant;
            bool ok = true;
            // A constant must match the handler's own argument kind, and a handler without an
            // argument accepts none. The event's kind plays no part here, because the constant is
            // stored in the binding. The value is converted before ok is tested, but it is dropped
            // when the kinds do not fit.
            switch (h->arg) {
                case ArgKind::None: ok = false; break;
                case ArgKind::Bool:
                    ok = c.isBool();
                    a = c.asBool();
                    break;
                case ArgKind::Int:
                    ok = c.isInteger();
                    a = static_cast<int>(c.asInteger());
                    break;
                case ArgKind::Float:
                    ok = c.isNumber();
                    a = static_cast<float>(c.asNumber());
                    break;
                case ArgKind::String:
                    ok = c.isString();
                    a = c.asString();
                    break;
            }
            if (!ok) {
                error(fmt::format("listener \"{}\": handler takes {}, \"arg\" is {}", call, toString(h->arg),
                                  c.describe()));
                return;
            }
            b.constant = std::move(a);
        } else if (h->arg != ArgKind::None && h->arg != eventArg &&
                   !(h->arg == ArgKind::Float && eventArg == ArgKind::Int)) {
            error(fmt::format("listener \"{}\": handler takes {} but the event passes {}", call, toString(h->arg),
                              toString(eventArg)));
            return;
        }
        // onNode() reports its own failures, so the message below is needed only for the search
        // without a target.
        b.target = target.empty() ? nearest(typeName) : onNode(target, typeName);
        if (!b.target) {
            if (target.empty()) error(fmt::format("listener \"{}\": no {} in this layout", call, typeName));
            return;
        }
        out.push_back(std::move(b));
    }

    // Returns the first component on the node that is of this type or derived from it. Components
    // without type info are passed over.
    static Component* ofType(const Node& n, std::string_view typeName) {
        for (std::size_t i = 0; i < n.componentCount(); ++i) {
            Component& c = n.component(i);
            if (c.typeInfo() && ComponentRegistry::isA(*c.typeInfo(), typeName)) return &c;
        }
        return nullptr;
    }
    // The walk has no early exit, so the test on found is what keeps the first match rather than
    // the last.
    static Component* inTree(Node& root, std::string_view typeName) {
        Component* found = nullptr;
        root.forEachInTree([&](Node& n) {
            if (!found) found = ofType(n, typeName);
        });
        return found;
    }
    // Searches from the closest place outwards: the component's node, its ancestors, its own
    // layout instance, then the whole tree. The tree is not yet attached to a parent while
    // binding, so components outside this build cannot be found.
    Component* nearest(std::string_view typeName) {
        for (Node* n = cur_->node; n; n = n->parent())
            if (Component* c = ofType(*n, typeName)) return c;
        if (Node* scope = instances_[static_cast<std::size_t>(cur_->instance)].root)
            if (Component* c = inTree(*scope, typeName)) return c;
        if (Node* top = instances_[0].root) return inTree(*top, typeName);
        return nullptr;
    }
    Component* onNode(const std::string& ref, std::string_view typeName) {
        Node* n = resolveNode(ref);
        if (!n) return nullptr;
        Component* c = ofType(*n, typeName);
        if (!c) error(fmt::format("node \"{}\" has no {}", n->name(), typeName));
        return c;
    }

    // Collects the reported lines for check(). Null for a normal build, where they go to the log
    // alone.
    std::vector<std::string>* sink_;
    std::vector<Instance> instances_;
    std::vector<Pending> pending_;
    std::vector<std::string> includeStack_;
    // The component being bound, or null during the first pass. error() chooses its location
    // format by this.
    const Pending* cur_ = nullptr;
    std::string field_;
    std::string fromStyle_;
    // Location text for errors outside binding, such as "Menu/Buttons". Recursion overwrites it,
    // so code that may report after building a child must set it again.
    std::string nodeWhere_;
    std::shared_ptr<const Theme> theme_;  // kept while the style fields it holds are applied
};

// Checks the path before looking for a file, and returns nullopt after logging if any step fails.
// An empty file is returned as empty text and is refused later by the JSON parser.
std::optional<std::string> readLayoutFile(std::string_view path) {
    if (!Resources::isValidPath(path)) {
        Log::error("Layout: refused path \"{}\"", path);
        return std::nullopt;
    }
    auto file = Resources::resolveFile(path, ResourceKind::Layout);
    if (!file) {
        Log::error("Layout: no layout \"{}\"", path);
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    // The copy above works on the stream buffer directly, so what shows up here is a failure to
    // open the file.
    if (!in && !in.eof()) {
        Log::error("Layout: cannot read \"{}\"", file->string());
        return std::nullopt;
    }
    return std::move(ss).str();
}

}  // namespace

// Constructor and destructor are defined here because creating and deleting Data through
// unique_ptr needs its full definition.
Layout::Layout() : data_(std::make_unique<Data>()) {}
Layout::~Layout() = default;

// Checks only that the text is a JSON object; wrong keys, types or references come to light when
// it is built. Returns null on failure and does not touch the cache.
std::shared_ptr<const Layout> Layout::fromText(std::string path, std::string_view text) {
    auto layout = std::shared_ptr<Layout>(new Layout());
    layout->path_ = std::move(path);
    try {
        layout->data_->doc = json::parse(text);
    } catch (const json::exception& e) {  // bad syntax, and also a number past a double (out_of_range)
        Log::error("{}: not valid JSON: {}", layout->path_, e.what());
        return nullptr;
    }
    if (!layout->data_->doc.is_object()) {
        Log::error("{}: a layout is a JSON object", layout->path_);
        return nullptr;
    }
    return layout;
}

// A failed load is not remembered, so the next call tries the file again. Layouts in the cache are
// shared and const, and each build makes new nodes from them.
std::shared_ptr<const Layout> Layout::load(std::string_view path) {
    auto& c = cache();
    if (auto it = c.find(path); it != c.end()) return it->second;
    auto text = readLayoutFile(path);
    if (!text) return nullptr;
    auto layout = fromText(std::string(path), *text);
    if (layout) c.emplace(std::string(path), layout);
    return layout;
}

// Layouts already handed out stay alive through their shared_ptr; later loads read the files
// again. The theme cache is emptied too, so that styles are refreshed along with layouts.
void Layout::clearCache() {
    cache().clear();
    Theme::clearCache();
}

// Returns a reference, hence the static empty string for a missing or non-string name. Otherwise
// the reference is into the document and is valid as long as this Layout.
const std::string& Layout::rootName() const {
    static const std::string none;
    auto it = data_->doc.find("name");
    if (it == data_->doc.end() || !it->is_string()) return none;
    return it->get_ref<const std::string&>();
}

// Gives a tree even when the document has mistakes, which are then found in the log.
std::unique_ptr<Node> Layout::build() const {
    Builder b(path_, nullptr);
    return b.buildRoot(data_->doc);
}

// The tree is built and bound in full before it joins the parent, so its listeners resolve within
// the layout and not to components above it.
Node& Layout::instantiate(Node& parent) const { return parent.addChild(build()); }

std::unique_ptr<Node> Layout::build(std::string_view path) {
    auto l = load(path);
    return l ? l->build() : nullptr;
}

Node* Layout::instantiate(std::string_view path, Node& parent) {
    auto l = load(path);
    return l ? &l->instantiate(parent) : nullptr;
}

// Performs a real build, so components are created and their fields applied before the tree is
// dropped on return. Structural problems come first in the list, followed by those found while
// binding.
std::vector<std::string> Layout::check() const {
    std::vector<std::string> problems;
    Builder b(path_, &problems);
    auto tree = b.buildRoot(data_->doc);
    return problems;
}

std::vector<std::string> Layout::check(std::string_view path) {
    auto l = load(path);
    if (!l) return {fmt::format("{}: cannot be loaded (missing or not valid JSON)", path)};
    return l->check();
}

// The last argument makes parse() return a discarded value instead of throwing. A missing "kind"
// counts as a layout, so {} passes, while a "kind" other than the string "layout" does not.
bool Layout::looksLikeLayout(std::string_view text) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    auto kind = doc.find("kind");
    return kind == doc.end() || (kind->is_string() && kind->get<std::string>() == "layout");
}

// A cached layout finishes the request before it is returned, and so does the case without a
// Runtime. Otherwise the load is queued for the next frame, so callers must handle both a finished
// and a pending request.
std::shared_ptr<LayoutRequest> LayoutRequest::start(std::string_view path) {
    auto req = std::make_shared<LayoutRequest>();
    if (auto it = cache().find(path); it != cache().end()) {
        req->layout_ = it->second;
        req->finish(true);
        return req;
    }
    // The lambda owns the request and a copy of the path, because the caller's string_view may be
    // gone by the time it runs. layout_ is set before finish() so that the result is in place when
    // the request completes.
    auto work = [req, p = std::string(path)] {
        req->layout_ = Layout::load(p);
        req->finish(req->layout_ != nullptr, req->layout_ ? std::string() : "missing layout");
    };
    if (Runtime* rt = Runtime::current()) rt->nextFrameWork.push_back(std::move(work));
    else work();
    return req;
}

// The path is looked up at each call through the cache. If it cannot be loaded the result is null
// and the parent is left unchanged.
Node* LayoutRef::instantiate(Node& parent) const { return Layout::instantiate(path, parent); }

std::unique_ptr<Node> LayoutRef::build() const { return Layout::build(path); }

}  // namespace engine
