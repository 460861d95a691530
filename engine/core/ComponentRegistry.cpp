/*
 * Keeps one process-wide table of component classes, finds them by name or C++ type, walks their
 * declared bases and builds instances onto nodes. ComponentRegistry::add passes a filled
 * ComponentTypeInfo to addInfo, which stores it once and indexes it in two maps that the lookups
 * read. Nothing removes entries, so the pointers handed out stay valid while the registry lives.
 */
#include "engine/core/ComponentRegistry.h"

#include <deque>
#include <map>

#include "engine/platform/Log.h"

namespace engine {

namespace {
struct Registry {
    std::deque<ComponentTypeInfo> entries;  // stable addresses
    std::map<std::string, ComponentTypeInfo*, std::less<>> byName;
    std::map<std::type_index, ComponentTypeInfo*> byType;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

bool ComponentRegistry::addInfo(ComponentTypeInfo info) {
    Registry& r = registry();
    // The first registration of a name wins. A second one is dropped, and logged only when its C++
    // type differs.
    if (auto it = r.byName.find(info.name); it != r.byName.end()) {
        if (it->second->type != info.type)
            Log::error("ComponentRegistry: \"{}\" is registered twice by different classes", info.name);
        return true;
    }
    r.entries.push_back(std::move(info));
    // Taken after the move into the deque, because both maps must point at the stored entry.
    ComponentTypeInfo* e = &r.entries.back();
    r.byName.emplace(e->name, e);
    r.byType.emplace(e->type, e);
    return true;
}

const ComponentTypeInfo* ComponentRegistry::find(std::string_view name) {
    Registry& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const ComponentTypeInfo* ComponentRegistry::find(std::type_index type) {
    Registry& r = registry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

std::vector<const ComponentTypeInfo*> ComponentRegistry::all() {
    std::vector<const ComponentTypeInfo*> out;
    for (const auto& e : registry().entries) out.push_back(&e);
    return out;
}

bool ComponentRegistry::isA(const ComponentTypeInfo& type, std::string_view baseName) {
    if (type.name == baseName) return true;
    for (const std::type_index& b : type.bases) {
        // A base that is not registered has no name to compare and is skipped.
        if (const ComponentTypeInfo* base = find(b)) {
            if (isA(*base, baseName)) return true;
        }
    }
    return false;
}

Component* ComponentRegistry::create(std::string_view name, Node& node) {
    const ComponentTypeInfo* info = find(name);
    if (!info || !info->create) return nullptr;
    std::unique_ptr<Component> c = info->create();
    // Set before the move below, which leaves c empty.
    c->typeInfo_ = info;
    return &node.attachComponent(std::move(c), info->tickMask);
}

}  // namespace engine
