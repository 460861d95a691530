#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Easing.h"
#include "engine/core/Event.h"
#include "engine/core/LayoutRef.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Resources.h"
#include "engine/core/SpriteRef.h"
#include "engine/core/Vec2.h"

namespace engine {

class Component;
class Node;

// A read-only view of one JSON value of a layout (the JSON library stays out of headers).
class FieldValue {
public:
    explicit FieldValue(const void* json) : json_(json) {}
    bool isNull() const;
    bool isBool() const;
    bool isNumber() const;
    bool isInteger() const;
    bool isString() const;
    bool isArray() const;
    bool isObject() const;
    bool asBool() const;                     // false unless a bool
    double asNumber() const;                 // 0 unless a number
    long long asInteger() const;             // 0 unless a number (truncated)
    std::string asString() const;            // "" unless a string
    std::size_t size() const;                // array or object size
    FieldValue at(std::size_t index) const;  // array element
    bool has(std::string_view key) const;
    FieldValue get(std::string_view key) const;  // null view when absent
    std::string describe() const;                // short text for messages ("a string", "[1,2]", ...)
    std::vector<std::string> keys() const;       // object keys (sorted), empty otherwise
    std::string toJson() const;                  // the value as JSON text

private:
    const void* json_;
};

// The argument a handler receives from an event, or the constant a layout gives it.
using EventArg = std::variant<std::monostate, bool, int, float, std::string>;
enum class ArgKind { None, Bool, Int, Float, String };
std::string_view toString(ArgKind kind);

template <typename X>
constexpr ArgKind argKindOfOne() {
    using V = std::remove_cvref_t<X>;
    if constexpr (std::is_same_v<V, bool>) return ArgKind::Bool;
    else if constexpr (std::is_integral_v<V>) return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<V>) return ArgKind::Float;
    else if constexpr (std::is_convertible_v<const V&, std::string_view>) return ArgKind::String;
    else return ArgKind::None;
}
template <typename... A>
constexpr ArgKind argKindOf() {
    if constexpr (sizeof...(A) != 1) return ArgKind::None;
    else return (argKindOfOne<A>(), ...);
}

// A method a layout can bind an event to (Fields::handler).
struct HandlerInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const EventArg&)> call;
};

// What a field setter gets while a layout is being bound. Every error it reports is prefixed with
// the layout path, the node path and "Type.field".
class FieldContext {
public:
    virtual ~FieldContext() = default;
    virtual Component& self() = 0;
    // "#Name" (first node of that name in the same layout instance, pre-order, root included),
    // "#Name/Child/Sub" (then down through children), "#." (the component's own node).
    // Reports and returns nullptr when it does not resolve.
    virtual Node* resolveNode(std::string_view reference) = 0;
    // Reports a missing resource.
    virtual bool checkResource(std::string_view path, ResourceKind kind) = 0;
    virtual void error(std::string_view message) = 0;
    // Reports "expected <expected>, got <value>"; returns false.
    virtual bool typeError(std::string_view expected, const FieldValue& got) = 0;

    // Event listeners (see Fields::event for the forms). Reports and skips bad entries.
    struct Binding {
        Component* target = nullptr;
        const HandlerInfo* handler = nullptr;
        std::optional<EventArg> constant;
    };
    virtual std::vector<Binding> resolveHandlers(const FieldValue& value, ArgKind eventArg) = 0;
    // Name for messages of a component type that may not be registered.
    virtual std::string typeName(std::type_index type) = 0;
};

// Plain values: int, long, float, double, bool, std::string, Color ("#RRGGBB[AA]" or [r,g,b,a]
// floats 0..1), Vec2 ([x, y]), Ease (name), std::vector of std::string / int / float.
bool readValue(const FieldValue& v, FieldContext& ctx, int& out);
bool readValue(const FieldValue& v, FieldContext& ctx, long& out);
bool readValue(const FieldValue& v, FieldContext& ctx, float& out);
bool readValue(const FieldValue& v, FieldContext& ctx, double& out);
bool readValue(const FieldValue& v, FieldContext& ctx, bool& out);
bool readValue(const FieldValue& v, FieldContext& ctx, std::string& out);
bool readValue(const FieldValue& v, FieldContext& ctx, Color& out);
bool readValue(const FieldValue& v, FieldContext& ctx, Vec2& out);
bool readValue(const FieldValue& v, FieldContext& ctx, Ease& out);
bool readValue(const FieldValue& v, FieldContext& ctx, std::vector<std::string>& out);
bool readValue(const FieldValue& v, FieldContext& ctx, std::vector<int>& out);
bool readValue(const FieldValue& v, FieldContext& ctx, std::vector<float>& out);

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const FieldValue&, FieldContext&)> apply;
};

// What the registry knows about a component class.
struct ComponentTypeInfo {
    std::string name;
    std::type_index type{typeid(void)};
    std::unique_ptr<Component> (*create)() = nullptr;
    unsigned tickMask = 0;
    std::vector<FieldInfo> fields;
    std::vector<HandlerInfo> handlers;
    std::vector<std::type_index> bases;  // declared with Fields::inherit

    const FieldInfo* findField(std::string_view n) const;
    const HandlerInfo* findHandler(std::string_view n) const;
};

// The one place a component class declares what a layout may set on it:
//
//     static void declare(Fields<LoadPopup>& f) {
//         f.inherit<Popup>();                          // the base class's fields and handlers
//         f.node("load", &LoadPopup::load);            // "load": "#Spinner"
//         f.handler("closePopup", &LoadPopup::closePopup);
//     }
//
// Layout value forms:
//   node / component<U>   "#Name", "#Name/Child", "#." or null; component<U> takes the first U
//                         on that node
//   nodes / components<U> a list of those
//   sprite / sprites      a sprite path (must exist), or a list
//   layout                a layout path (must exist); instantiate it later through the LayoutRef
//   event                 a listener or a list of them; a listener is
//                           "Type.method"            the nearest component of that type (or of a
//                                                    subtype): the event's node, then its
//                                                    ancestors, then the whole layout instance in
//                                                    pre-order
//                           "#Node:Type.method"      a component of that type on that node
//                           {"call": "Type.method", "target": "#Node", "arg": 3}
//                                                    with an optional target and a constant
//                                                    argument passed instead of the event's own
//                         A handler taking no argument fits any event; one taking an argument
//                         needs an event with that argument (or an "arg").
//   value                 see readValue; choice: one of the given names
template <typename T>
class Fields {
public:
    explicit Fields(ComponentTypeInfo& info) : info_(info) {}

    template <typename B>
    void inherit() {
        static_assert(std::is_base_of_v<B, T>);
        Fields<B> base(info_);
        B::declare(base);
        info_.bases.push_back(typeid(B));
    }

    template <typename B>
    void node(std::string name, Node* B::*member) {
        add(std::move(name), [member](T& self, const FieldValue& v, FieldContext& ctx) {
            if (v.isNull()) {
                self.*member = nullptr;
                return true;
            }
            if (!v.isString()) return ctx.typeError("a node reference \"#Name\"", v);
            Node* n = ctx.resolveNode(v.asString());
            if (!n) return false;
            self.*member = n;
            return true;
        });
    }
    template <typename B>
    void nodes(std::string name, std::vector<Node*> B::*member) {
        add(std::move(name), [member](T& self, const FieldValue& v, FieldContext& ctx) {
            if (!v.isArray()) return ctx.typeError("a list of node references", v);
            std::vector<Node*> out;
            bool ok = true;
            for (std::size_t i = 0; i < v.size(); ++i) {
                FieldValue e = v.at(i);
                if (!e.isString()) {
                    ok = ctx.typeError("a node reference \"#Name\"", e);
                    continue;
                }
                if (Node* n = ctx.resolveNode(e.asString())) out.push_back(n);
                else ok = false;
            }
            self.*member = std::move(out);
            return ok;
        });
    }
    template <typename U, typename B>
    void component(std::string name, U* B::*member) {
        add(std::move(name), [member](T& self, const FieldValue& v, FieldContext& ctx) {
            if (v.isNull()) {
                self.*member = nullptr;
                return true;
            }
            if (!v.isString()) return ctx.typeError("a node reference \"#Name\"", v);
            U* c = findOn<U>(v.asString(), ctx);
            if (!c) return false;
            self.*member = c;
            return true;
        });
    }
    template <typename U, typename B>
    void components(std::string name, std::vector<U*> B::*member) {
        add(std::move(name), [member](T& self, const FieldValue& v, FieldContext& ctx) {
            if (!v.isArray()) return ctx.typeError("a list of node references", v);
            std::vector<U*> out;
            bool ok = true;
            for (std::size_t i = 0; i < v.size(); ++i) {
                FieldValue e = v.at(i);
                if (!e.isString()) {
                    ok = ctx.typeError("a node reference \"#Name\"", e);
                    continue;
                }
                if (U* c = findOn<U>(e.asString(), ctx)) out.push_back(c);
                else ok = false;
            }
            self.*member = std::move(out);
            return ok;
        });
    }
    template <typename B>
    void sprite(std::string name, SpriteRef B::*member) {
        add(std::move(name), [member](T& self, const FieldValue& v, FieldContext& ctx) {
            if (v.isNull()) {
                self.*member = {};
                return true;
            }
            if (!v.isString()) return ctx.typeError("a sprite path", v);
            std::string p = v.asString();
            if (!p.empty() && !ctx.checkResource(p, ResourceKind::Sprite)) return false;
            self.*member = SpriteRef{std::move(p)};
            return true;
        });
    }
    template <typename B>
    void sprites(std::string name, std::vector<SpriteRef> B::*member) {
        add(std::move(name), [member](T& self, const FieldValue& v, FieldContext& ctx) {
            if (!v.isArray()) return ctx.typeError("a list of sprite paths", v);
            std::vector<SpriteRef> out;
            bool ok = true;
            for (std::size_t i = 0; i < v.size(); ++i) {
                FieldValue e = v.at(i);
                if (!e.isString()) {
                    ok = ctx.typeError("a sprite path", e);
                    continue;
                }
                std::string p = e.asString();
                if (!p.empty() && !ctx.checkResource(p, ResourceKind::Sprite)) ok = false;
                out.push_back(SpriteRef{std::move(p)});
            }
            self.*member = std::move(out);
            return ok;
        });
    }
    template <typename B>
    void layout(std::string name, LayoutRef B::*member) {
        add(std::move(name), [member](T& self, const FieldValue& v, FieldContext& ctx) {
            if (v.isNull()) {
                self.*member = {};
                return true;
            }
            if (!v.isString()) return ctx.typeError("a layout path", v);
            std::string p = v.asString();
            if (!ctx.checkResource(p, ResourceKind::Layout)) return false;
            self.*member = LayoutRef{std::move(p)};
            return true;
        });
    }
    // A method that events can call: void(), or void(x) with x bool, an integer, a float or a
    // string (by value or const reference).
    template <typename B>
    void handler(std::string name, void (B::*method)()) {
        static_assert(std::is_base_of_v<B, T>);
        info_.handlers.push_back({std::move(name), ArgKind::None,
                                  [method](Component& c, const EventArg&) { (static_cast<T&>(c).*method)(); }});
    }
    template <typename B, typename X>
    void handler(std::string name, void (B::*method)(X)) {
        static_assert(std::is_base_of_v<B, T>);
        constexpr ArgKind kind = argKindOf<X>();
        static_assert(kind != ArgKind::None, "handler argument must be bool, integer, float or string");
        info_.handlers.push_back({std::move(name), kind, [method](Component& c, const EventArg& a) {
                                      using V = std::remove_cvref_t<X>;
                                      T& self = static_cast<T&>(c);
                                      if constexpr (kind == ArgKind::String) {
                                          const std::string* s = std::get_if<std::string>(&a);
                                          (self.*method)(s ? *s : std::string());
                                      } else {
                                          V x{};
                                          if (auto* b = std::get_if<bool>(&a)) x = static_cast<V>(*b);
                                          else if (auto* i = std::get_if<int>(&a)) x = static_cast<V>(*i);
                                          else if (auto* f = std::get_if<float>(&a)) x = static_cast<V>(*f);
                                          (self.*method)(x);
                                      }
                                  }});
    }
    // An Event<...> member the layout fills with listeners. Each listener is dropped once its
    // target component is destroyed.
    template <typename B, typename... A>
    void event(std::string name, Event<A...> B::*member) {
        add(std::move(name), [member](T& self, const FieldValue& v, FieldContext& ctx) {
            constexpr ArgKind kind = argKindOf<A...>();
            auto bindings = ctx.resolveHandlers(v, kind);
            for (auto& b : bindings) {
                (self.*member)
                    .add([token = lifetimeOf(*b.target), target = b.target, h = b.handler,
                          constant = std::move(b.constant)](A... args) {
                        auto t = token.lock();
                        if (!t || !t->alive) return;
                        if (constant) h->call(*target, *constant);
                        else h->call(*target, toArg(args...));
                    });
            }
            return true;
        });
    }
    // Plain values (see readValue).
    template <typename B, typename V>
    void value(std::string name, V B::*member) {
        add(std::move(name),
            [member](T& self, const FieldValue& v, FieldContext& ctx) { return readValue(v, ctx, self.*member); });
    }
    // An enumeration by name.
    template <typename B, typename E>
    void choice(std::string name, E B::*member, std::initializer_list<std::pair<const char*, E>> names) {
        std::vector<std::pair<std::string, E>> table(names.begin(), names.end());
        add(std::move(name), [member, table = std::move(table)](T& self, const FieldValue& v, FieldContext& ctx) {
            std::string expected = "one of";
            if (v.isString()) {
                const std::string s = v.asString();
                for (const auto& [n, e] : table)
                    if (n == s) {
                        self.*member = e;
                        return true;
                    }
            }
            for (const auto& [n, e] : table) expected += " \"" + n + "\"";
            return ctx.typeError(expected, v);
        });
    }
    // Anything else: the setter reads the value itself and reports through ctx.
    void custom(std::string name, std::function<bool(T&, const FieldValue&, FieldContext&)> setter) {
        add(std::move(name), std::move(setter));
    }

private:
    template <typename F>
    void add(std::string name, F&& f) {
        info_.fields.push_back(
            {std::move(name), [fn = std::forward<F>(f)](Component& c, const FieldValue& v, FieldContext& ctx) {
                 return fn(static_cast<T&>(c), v, ctx);
             }});
    }
    template <typename U>
    static U* findOn(const std::string& ref, FieldContext& ctx);
    static std::weak_ptr<const Lifetime> lifetimeOf(const Component& c);
    template <typename... A>
    static EventArg toArg(const A&... args) {
        if constexpr (argKindOf<A...>() == ArgKind::None) {
            ((void)args, ...);
            return std::monostate{};
        } else {
            return (toArgOne(args), ...);
        }
    }
    template <typename X>
    static EventArg toArgOne(const X& x) {
        constexpr ArgKind k = argKindOfOne<X>();
        if constexpr (k == ArgKind::Bool) return static_cast<bool>(x);
        else if constexpr (k == ArgKind::Int) return static_cast<int>(x);
        else if constexpr (k == ArgKind::Float) return static_cast<float>(x);
        else return std::string(std::string_view(x));
    }

    ComponentTypeInfo& info_;
};

}  // namespace engine

#include "engine/core/Component.h"

namespace engine {

template <typename T>
template <typename U>
U* Fields<T>::findOn(const std::string& ref, FieldContext& ctx) {
    Node* n = ctx.resolveNode(ref);
    if (!n) return nullptr;
    U* c = n->getComponent<U>();
    if (!c) ctx.error("node \"" + n->name() + "\" has no " + ctx.typeName(typeid(U)));
    return c;
}

template <typename T>
std::weak_ptr<const Lifetime> Fields<T>::lifetimeOf(const Component& c) {
    return c.lifetime();
}

}  // namespace engine
