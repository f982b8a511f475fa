#pragma once

#include <corvanta/soap/registry.h>
#include <corvanta/soap/types.h>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace corvanta::soap {

// The runtime's process-wide state: the types it owns and both registries. Made on first use; the built-in
// types are registered at that moment.
class RuntimeState {
public:
    static RuntimeState& instance();

    void adopt(std::unique_ptr<TypeInfo> type);
    //! Frees those of the types that the runtime owns, except its built-in ones.
    void release(const QSet<const TypeInfo*>& types);

    InvokableClassRegistry invokable;
    RemotableTypeRegistry types;
    std::array<const ScalarType*, 7> scalars{};
    const RemotableClass* decimalClass = nullptr;
    const RemotableClass* dateTimeClass = nullptr;

private:
    RuntimeState() = default;
    void registerBuiltIns();

    std::mutex m_mutex;
    std::vector<std::unique_ptr<TypeInfo>> m_owned;
};

QString unitOfRuntime();

} // namespace corvanta::soap
