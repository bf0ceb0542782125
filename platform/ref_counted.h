// Reference counting for the display objects: release returns what is left, and the
// object deletes itself at zero.
#pragma once

#include <cstdint>

class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  uint32_t addRef() { return ++references; }
  uint32_t release() {
    uint32_t left = --references;
    if (left == 0) delete this;
    return left;
  }
  uint32_t referenceCount() const { return references; }

 protected:
  virtual ~RefCounted() = default;

 private:
  uint32_t references = 1;
};
