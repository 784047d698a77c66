// Helpers for a host of the Tolvaren plug-in: loading the library, holding
// the plug-in object and the texts it returns, converting paths, and a sink
// to derive from. Header-only C++17; it uses nothing but tolvaren.h, the
// standard library and the platform's loader.
//
// Linking: on Linux the host links libdl where the C library lacks dlopen
// (`-ldl`, or Tolvaren::headers); on Windows it links OleAut32, whose
// SysFreeString frees the plug-in's texts.
//
// A typical host:
//
//   TolvarenHost::LoadError error;
//   auto library = TolvarenHost::PluginLibrary::Load(pluginPath, error);
//   if (!library) { report(error.message); return; }
//   TolvarenHost::PluginPtr plugin = library->Create();
//   std::string name = library->Take(plugin->GetName()).ToUtf8();
//   auto path = TolvarenHost::PluginPathFromUtf8(levelFile);  // nullopt: not UTF-8
//   MySink sink;                                 // derives from SinkBase
//   if (path) plugin->Import(path->c_str(), &sink);
//
// The library must stay loaded while any object, text or sink call from it
// is alive: destroy every PluginPtr and PluginText before their
// PluginLibrary.
#ifndef TOLVAREN_HOST_H
#define TOLVAREN_HOST_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tolvaren.h"

#if defined(_WIN32)
#include <windows.h>  // LoadLibraryW, GetProcAddress, FormatMessageW
#else
#include <dlfcn.h>
#endif

namespace TolvarenHost {

/// A path as Import takes it: UTF-16 code units (wchar_t on Windows,
/// char16_t elsewhere). Import wants c_str(), which ends in a NUL.
using PluginPath = std::basic_string<OLECHAR>;

namespace Detail {

template <class Unit>
std::optional<std::basic_string<Unit>> Utf8ToUtf16(std::string_view text) {
  static_assert(sizeof(Unit) == 2, "UTF-16 code units");
  std::basic_string<Unit> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0) return std::nullopt;  // a NUL would end the text early
    std::size_t length = 1;
    char32_t c = lead;
    char32_t smallest = 0;
    if (lead >= 0x80) {
      if (lead >= 0xC0 && lead < 0xE0) {
        length = 2;
        c = lead & 0x1Fu;
        smallest = 0x80;
      } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        c = lead & 0x0Fu;
        smallest = 0x800;
      } else if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        c = lead & 0x07u;
        smallest = 0x10000;
      } else {
        return std::nullopt;  // a continuation byte or no UTF-8 lead at all
      }
      if (text.size() - i < length) return std::nullopt;
      for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if ((byte & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (byte & 0x3Fu);
      }
      // Overlong forms, encoded surrogates and values past U+10FFFF.
      if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<Unit>(0xD800 + (c >> 10));
      out += static_cast<Unit>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<Unit>(c);
    }
    i += length;
  }
  return out;
}

// The UTF-8 form of UTF-16 code units. An unpaired surrogate becomes
// `unpaired`, or makes the conversion fail when `unpaired` is 0.
template <class Unit>
std::optional<std::string> Utf16ToUtf8(std::basic_string_view<Unit> text, char32_t unpaired) {
  static_assert(sizeof(Unit) == 2, "UTF-16 code units");
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char16_t>(text[i]);
    const char32_t next = i + 1 < text.size() ? static_cast<char16_t>(text[i + 1]) : 0;
    if (c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (unpaired == 0) return std::nullopt;
      c = unpaired;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

constexpr char32_t kReplacementCharacter = 0xFFFD;

}  // namespace Detail

/// The UTF-16 form of a UTF-8 text, characters above U+FFFF as surrogate
/// pairs. Nothing for text that is not valid UTF-8 (stray or missing
/// continuation bytes, overlong forms, encoded surrogates, values above
/// U+10FFFF): such a path could not name the file it came from. Nothing
/// too for text that holds a NUL, which would cut a path short.
inline std::optional<std::u16string> Utf8ToUtf16(std::string_view text) { return Detail::Utf8ToUtf16<char16_t>(text); }

/// A UTF-8 path as Import takes it; nothing when the path is not valid
/// UTF-8 or holds a NUL (see Utf8ToUtf16).
inline std::optional<PluginPath> PluginPathFromUtf8(std::string_view path) {
  return Detail::Utf8ToUtf16<OLECHAR>(path);
}

/// The UTF-8 form of a UTF-16 text; an unpaired surrogate becomes U+FFFD.
inline std::string Utf16ToUtf8(std::u16string_view text) {
  return *Detail::Utf16ToUtf8(text, Detail::kReplacementCharacter);
}

/// The UTF-8 form of a UTF-16 text; nothing when it holds an unpaired
/// surrogate, which no UTF-8 text can stand for (a path that holds one
/// names no file on a UTF-8 file system).
inline std::optional<std::string> Utf16ToUtf8Strict(std::u16string_view text) { return Detail::Utf16ToUtf8(text, 0); }

#if defined(_WIN32)
/// The same for Windows' wide strings (UTF-16 there).
inline std::string WideToUtf8(std::wstring_view text) {
  return *Detail::Utf16ToUtf8(text, Detail::kReplacementCharacter);
}
#endif

/// Owns one reference to the plug-in object and drops it with Release when
/// destroyed. Copies AddRef, moves hand the reference on. [a copy or
/// destruction on any thread; one PluginPtr is not shared between threads
/// while it changes]
class PluginPtr {
 public:
  PluginPtr() = default;
  /// Takes over the reference that `object` already carries, such as the
  /// factory's or GetInterface's, without adding one.
  static PluginPtr Adopt(Plugin::IVelkBasedMIP* object) { return PluginPtr(object); }
  /// Adds a reference of its own to `object`, which the caller keeps.
  static PluginPtr Share(Plugin::IVelkBasedMIP* object) {
    if (object != nullptr) object->AddRef();
    return PluginPtr(object);
  }

  PluginPtr(const PluginPtr& other) : object_(other.object_) {
    if (object_ != nullptr) object_->AddRef();
  }
  PluginPtr(PluginPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  PluginPtr& operator=(PluginPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~PluginPtr() { reset(); }

  /// Drops the reference held, if any; the pointer becomes null.
  void reset() {
    if (object_ != nullptr) std::exchange(object_, nullptr)->Release();
  }
  /// Hands the reference to the caller, who must Release it; null remains.
  Plugin::IVelkBasedMIP* Detach() { return std::exchange(object_, nullptr); }

  Plugin::IVelkBasedMIP* get() const { return object_; }
  Plugin::IVelkBasedMIP* operator->() const { return object_; }
  Plugin::IVelkBasedMIP& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit PluginPtr(Plugin::IVelkBasedMIP* object) : object_(object) {}

  Plugin::IVelkBasedMIP* object_ = nullptr;
};

/// The library's functions for automation strings: on Windows OleAut32's,
/// elsewhere the ones the plug-in exports (looked up in the loaded library,
/// never bound at link time, since a host may have others of that name).
using FreeStringFunction = decltype(&SysFreeString);
using StringLengthFunction = decltype(&SysStringLen);

/// Owns one text the plug-in returned and frees it with the SysFreeString
/// that matches its allocator. Move-only.
class PluginText {
 public:
  PluginText(BSTR text, FreeStringFunction freeString, StringLengthFunction stringLength)
      : text_(text), free_(freeString), length_(stringLength) {}
  PluginText(PluginText&& other) noexcept
      : text_(std::exchange(other.text_, nullptr)), free_(other.free_), length_(other.length_) {}
  PluginText& operator=(PluginText&& other) noexcept {
    std::swap(text_, other.text_);
    std::swap(free_, other.free_);
    std::swap(length_, other.length_);
    return *this;
  }
  PluginText(const PluginText&) = delete;
  PluginText& operator=(const PluginText&) = delete;
  ~PluginText() {
    if (text_ != nullptr) free_(text_);
  }

  /// The code units, without the final NUL; empty for a null text. Valid
  /// while this object lives.
  std::basic_string_view<OLECHAR> view() const {
    if (text_ == nullptr) return {};
    return {text_, static_cast<std::size_t>(length_(text_))};
  }
  /// The text in UTF-8; unpaired surrogates become U+FFFD.
  std::string ToUtf8() const { return *Detail::Utf16ToUtf8(view(), Detail::kReplacementCharacter); }

 private:
  BSTR text_;
  FreeStringFunction free_;
  StringLengthFunction length_;
};

/// Why PluginLibrary::Load failed.
struct LoadError {
  enum Kind {
    kNone,
    kBadPath,     // the path is not valid UTF-8, or holds a NUL
    kCannotLoad,  // the loader refused the file; message says why
    kNotAPlugin,  // it loaded but lacks an export of the plug-in
  };
  Kind kind = kNone;
  /// The loader's own text (dlerror, or FormatMessage on Windows), in UTF-8.
  std::string message;
};

/// The loaded plug-in library: its factory and its string functions.
/// Move-only; unloads the library when destroyed.
class PluginLibrary {
 public:
  /// The factory's type, calling convention included, as tolvaren.h
  /// declares it.
  using Factory = decltype(&CreatePluginVelk);

  /// Loads the library at `path` (UTF-8) with dlopen(RTLD_NOW | RTLD_LOCAL)
  /// or LoadLibraryW and looks up CreatePluginVelk (and, outside Windows,
  /// SysFreeString and SysStringLen). A path without a slash may be looked
  /// up on the loader's search path. A path that is not valid UTF-8 or holds
  /// a NUL is refused, never cut short. On failure: nothing, and `error`
  /// says why. [any thread]
  static std::optional<PluginLibrary> Load(std::string_view path, LoadError& error) {
    error = LoadError();
#if defined(_WIN32)
    const std::optional<std::wstring> widePath = Detail::Utf8ToUtf16<wchar_t>(path);
    if (!widePath) {
      error = {LoadError::kBadPath, "the path is not valid UTF-8 or holds a NUL"};
      return std::nullopt;
    }
    const HMODULE module = ::LoadLibraryW(widePath->c_str());
    if (module == nullptr) {
      error = {LoadError::kCannotLoad, LastErrorText()};
      return std::nullopt;
    }
    const FARPROC factory = ::GetProcAddress(module, "CreatePluginVelk");
    if (factory == nullptr) {
      error = {LoadError::kNotAPlugin, "CreatePluginVelk: " + LastErrorText()};
      ::FreeLibrary(module);
      return std::nullopt;
    }
    return PluginLibrary(module, reinterpret_cast<Factory>(reinterpret_cast<void*>(factory)), &::SysFreeString,
                         &::SysStringLen);
#else
    if (path.find('\0') != std::string_view::npos) {
      error = {LoadError::kBadPath, "the path holds a NUL"};
      return std::nullopt;
    }
    void* handle = dlopen(std::string(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      error = {LoadError::kCannotLoad, LastErrorText()};
      return std::nullopt;
    }
    void* factory = dlsym(handle, "CreatePluginVelk");
    void* freeString = factory != nullptr ? dlsym(handle, "SysFreeString") : nullptr;
    void* stringLength = freeString != nullptr ? dlsym(handle, "SysStringLen") : nullptr;
    if (stringLength == nullptr) {
      error = {LoadError::kNotAPlugin, LastErrorText()};
      dlclose(handle);
      return std::nullopt;
    }
    // dlsym hands out data pointers; these name functions.
    return PluginLibrary(handle, reinterpret_cast<Factory>(factory), reinterpret_cast<FreeStringFunction>(freeString),
                         reinterpret_cast<StringLengthFunction>(stringLength));
#endif
  }

  PluginLibrary(PluginLibrary&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)),
        factory_(other.factory_),
        free_(other.free_),
        length_(other.length_) {}
  PluginLibrary& operator=(PluginLibrary&& other) noexcept {
    std::swap(handle_, other.handle_);
    std::swap(factory_, other.factory_);
    std::swap(free_, other.free_);
    std::swap(length_, other.length_);
    return *this;
  }
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  ~PluginLibrary() {
    if (handle_ == nullptr) return;
#if defined(_WIN32)
    ::FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
  }

  /// A new plug-in object, holding the one reference it comes with. Throws
  /// std::bad_alloc when the plug-in runs out of memory. [any thread]
  PluginPtr Create() const { return PluginPtr::Adopt(factory_()); }
  /// The exported factory itself, for hosts that count references by hand.
  Factory factory() const { return factory_; }
  /// Takes ownership of a text the plug-in returned (GetName and the other
  /// BSTR results); null gives an empty text. [any thread]
  PluginText Take(BSTR text) const { return PluginText(text, free_, length_); }
  /// The SysFreeString and SysStringLen that match the plug-in's texts.
  FreeStringFunction freeString() const { return free_; }
  StringLengthFunction stringLength() const { return length_; }

 private:
  PluginLibrary(void* handle, Factory create, FreeStringFunction freeText, StringLengthFunction textLength)
      : handle_(handle), factory_(create), free_(freeText), length_(textLength) {}

#if defined(_WIN32)
  static std::string LastErrorText() {
    const DWORD code = ::GetLastError();
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text != nullptr ? text : L"", length);
    ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
      message.pop_back();
    }
    return "error " + std::to_string(code) + (message.empty() ? "" : ": " + WideToUtf8(message));
  }
#else
  static std::string LastErrorText() {
    const char* message = dlerror();
    return message != nullptr ? message : "unknown loader error";
  }
#endif

  void* handle_;
  Factory factory_;
  FreeStringFunction free_;
  StringLengthFunction length_;
};

/// A level data sink whose operations all do nothing: ContinueImport says
/// go on, QuerySightKind answers 0 (no kind, so no line is marked). A host
/// derives from it and overrides only the calls it wants.
class SinkBase : public ILevelDataSink {
 public:
  void Reserved0() override {}
  void BeginImport(std::int32_t /*totalLength*/) override {}
  void SetProgress(std::int32_t /*position*/) override {}
  void EndImport() override {}
  bool ContinueImport() override { return true; }
  void SetRunName(const char* /*name*/) override {}
  void Reserved6() override {}
  void Reserved7() override {}
  void Reserved8() override {}
  void Reserved9() override {}
  void Reserved10() override {}
  void Reserved11() override {}
  void SetPairedProcedureA(bool /*paired*/) override {}
  void SetPairedProcedureB(bool /*paired*/) override {}
  void BeginPoint() override {}
  void CommitPoint() override {}
  void Reserved16() override {}
  void Reserved17() override {}
  void SetPointName(const char* /*name*/) override {}
  void SetPointValue(double /*value*/) override {}
  void SetSightValueB(double /*value*/) override {}
  void SetBlockNumber(std::int32_t /*block*/) override {}
  void SetSightValueA(double /*value*/) override {}
  void Reserved23() override {}
  void SetSightKind(std::int32_t /*kind*/) override {}
  std::int32_t QuerySightKind(std::int32_t /*which*/) override { return 0; }
  void Reserved26() override {}
  void Reserved27() override {}
  void Reserved28() override {}
  void Reserved29() override {}
  void MarkBackSightLine(std::int32_t /*lineNumber*/) override {}
  void MarkForeSightLine(std::int32_t /*lineNumber*/) override {}

 protected:
  SinkBase() = default;
  ~SinkBase() = default;
};

}  // namespace TolvarenHost

#endif  // TOLVAREN_HOST_H
