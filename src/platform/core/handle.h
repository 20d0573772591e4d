#pragma once
// Ref<T>: the only way game code holds on to an object or component.
//
// A Ref never dangles: after its target is destroyed (at the end of the frame in which destroy was
// asked), or after the engine that owned it is gone, it reads as none. Dereferencing a none Ref with
// -> throws MissingReference; the engine catches it at the boundary of the callback that did it, logs
// one line and goes on with the next callback, which is how a missing scene reference stops only the
// step that needs it. Test optional references with `if (ref)` before use.

#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/core/object.h"

namespace binrun {

struct MissingReference : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void throwMissingReference(const char* typeName);

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) : id_(target ? target->id() : ObjectId{}) {}
    template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) Ref(const Ref<U>& other) : id_(other.id()) {}

    static Ref fromId(ObjectId id) {
        Ref r;
        r.id_ = id;
        return r;
    }

    T* get() const {
        Object* o = resolveObject(id_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const {
        T* p = get();
        if (!p) throwMissingReference(typeid(T).name());
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }

    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }

  private:
    ObjectId id_;
};

class GameObject;
using ObjectRef = Ref<GameObject>;

}  // namespace binrun
