#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

// Maps layout type names to component classes. Each library registers its classes in one
// explicit function (its RegisterTypes.cpp), which the program calls at start-up before it
// builds any layout:
//
//     void registerUiTypes() {
//         ComponentRegistry::add<LoadPopup>("LoadPopup");
//         ...
//     }
//
// Nothing registers itself: what a program knows is what its start-up registered, whatever the
// link order. Registration is process-wide and idempotent.
class ComponentRegistry {
public:
    template <typename T>
    static bool add(std::string_view name) {
        static_assert(std::is_base_of_v<Component, T>);
        if (find(std::type_index(typeid(T)))) return true;
        ComponentTypeInfo info;
        info.name = std::string(name);
        info.type = typeid(T);
        if constexpr (std::is_default_constructible_v<T>)
            info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        info.tickMask = Node::tickMaskOf<T>();
        if constexpr (requires(Fields<T> & f) { T::declare(f); }) {
            Fields<T> fields(info);
            T::declare(fields);
        }
        return addInfo(std::move(info));
    }

    static const ComponentTypeInfo* find(std::string_view name);
    static const ComponentTypeInfo* find(std::type_index type);
    template <typename T>
    static const ComponentTypeInfo* find() {
        return find(std::type_index(typeid(T)));
    }
    static std::vector<const ComponentTypeInfo*> all();

    // True when `type` is `baseName` or declares it (through Fields::inherit, transitively).
    static bool isA(const ComponentTypeInfo& type, std::string_view baseName);

    // Creates a registered component on `node` (hooks as for Node::addComponent); nullptr when
    // the name is unknown or the class has no default constructor.
    static Component* create(std::string_view name, Node& node);

private:
    static bool addInfo(ComponentTypeInfo info);
};

}  // namespace engine
