// Reference counting and QueryInterface for the COM objects the backend writes itself: the
// completion and event handlers it hands to WebView2 and the environment options object.
#pragma once

#include <unknwn.h>

#include <atomic>
#include <functional>
#include <utility>

#include "runtime/windows/com_ptr.h"

namespace orvane::runtime::windows {

// Implements IUnknown for a class that derives from the listed interfaces (each derived from
// IUnknown). The object deletes itself when the last reference goes.
template <class... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  ComObject(ComObject&&) = delete;
  ComObject& operator=(ComObject&&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == __uuidof(IUnknown)) {
      *out = static_cast<IUnknown*>(static_cast<First*>(this));
    } else {
      (void)(... || (iid == __uuidof(Interfaces) && (*out = static_cast<Interfaces*>(this))));
    }
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  template <class T, class...>
  struct Head {
    using type = T;
  };
  using First = typename Head<Interfaces...>::type;
  std::atomic<ULONG> references_{1};
};

// Makes a COM object; the pointer answered holds the one reference it starts with.
template <class T, class... Args>
ComPtr<T> make_com(Args&&... args) {
  return ComPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

// A WebView2 handler interface (one Invoke with two arguments) over a function. The override
// keeps the argument types honest: a wrong one does not compile.
template <class Interface, class A, class B>
class Handler final : public ComObject<Interface> {
 public:
  explicit Handler(std::function<HRESULT(A, B)> invoke) : invoke_(std::move(invoke)) {}
  HRESULT STDMETHODCALLTYPE Invoke(A a, B b) override { return invoke_ ? invoke_(a, b) : S_OK; }

 private:
  std::function<HRESULT(A, B)> invoke_;
};

template <class Method>
struct InvokeOf;
template <class Class, class A, class B>
struct InvokeOf<HRESULT (STDMETHODCALLTYPE Class::*)(A, B)> {
  using Function = std::function<HRESULT(A, B)>;
  template <class Interface>
  using Type = Handler<Interface, A, B>;
};

// The handler for an interface, its argument types read off the interface's own Invoke.
template <class Interface>
using HandlerFunction = typename InvokeOf<decltype(&Interface::Invoke)>::Function;

template <class Interface>
ComPtr<Interface> make_handler(HandlerFunction<Interface> invoke) {
  using Made = typename InvokeOf<decltype(&Interface::Invoke)>::template Type<Interface>;
  auto handler = make_com<Made>(std::move(invoke));
  return ComPtr<Interface>(static_cast<Interface*>(handler.get()));
}

}  // namespace orvane::runtime::windows
