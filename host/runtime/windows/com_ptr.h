// An owned reference to a COM object: Release on destruction, AddRef on copy. mingw-w64 has no
// WRL, and this is all of ComPtr the backend needs.
#pragma once

#include <unknwn.h>

#include <utility>

namespace orvane::runtime::windows {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  // Takes a reference of its own.
  explicit ComPtr(T* object) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() { reset(); }

  // Takes over a reference the caller already holds (what a creating function handed out).
  static ComPtr adopt(T* object) {
    ComPtr owned;
    owned.object_ = object;
    return owned;
  }

  void reset() {
    if (object_ != nullptr) std::exchange(object_, nullptr)->Release();
  }
  [[nodiscard]] T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // For out-parameters: releases what is held and answers where the new reference goes.
  T** put() {
    reset();
    return &object_;
  }

  // QueryInterface; null when the object does not implement U.
  template <class U>
  [[nodiscard]] ComPtr<U> as() const {
    ComPtr<U> other;
    if (object_ != nullptr &&
        FAILED(object_->QueryInterface(__uuidof(U), reinterpret_cast<void**>(other.put()))))
      return {};
    return other;
  }

 private:
  T* object_ = nullptr;
};

}  // namespace orvane::runtime::windows
