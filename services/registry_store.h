#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/exception.h"

class QSettings;

// A failed registry operation (a missing key or value, a value of another
// type).
class ERegistryException : public Exception {
  public:
    using Exception::Exception;
};

// The per-user key/value store that stands in for the current user's
// registry: one INI file. Key paths are backslash-separated ("Software\X\Y",
// a leading backslash allowed); key and value names compare without regard
// to case. Names are only ever INI keys, never file paths. Text and 32-bit
// numbers keep their type, so reading a number as text fails.
class TRegistry {
  public:
    explicit TRegistry(const std::string& iniFile);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Opens a key, creating it (and missing parents) when CanCreate.
    bool OpenKey(const std::string& Key, bool CanCreate);
    // Opens an existing key for reading; false when it does not exist.
    bool OpenKeyReadOnly(const std::string& Key);
    void CloseKey();

    bool ValueExists(const std::string& Name) const;
    // The names of the open key's values (not of its subkeys), in the
    // store's order; names come back case-folded, as they are compared.
    // Empty when no key is open.
    std::vector<std::string> GetValueNames() const;
    // Raise ERegistryException when no key is open, the value is missing or
    // of the other type, or the key was opened read-only (writes). A value
    // without a name cannot be written at the root key.
    std::string ReadString(const std::string& Name) const;
    int ReadInteger(const std::string& Name) const;
    void WriteString(const std::string& Name, const std::string& Value);
    void WriteInteger(const std::string& Name, int Value);

  private:
    std::string EntryKey(const std::string& name) const;
    // The entry key of a value about to be written; raises when the key
    // cannot take it.
    std::string WritableEntryKey(const std::string& name) const;
    void CheckOpen() const;
    void CheckWritable() const;

    std::unique_ptr<QSettings> settings_;
    std::string current_;  // the open key as an INI group, folded
    bool open_ = false;
    bool readOnly_ = false;
};

// The value Name of Key as text; Default when the key or value does not
// exist, the value is not text, or anything else fails. Never raises.
std::string RegReadString(TRegistry& Registry, const std::string& Key, const std::string& Name,
                          const std::string& Default);
// Writes Value as a 32-bit number under Name, creating Key when missing.
// Every failure is swallowed.
void RegWriteInteger(TRegistry& Registry, const std::string& Key, const std::string& Name,
                     int Value);

// The current user's store: by default the file "registry.ini" in the user's
// configuration folder "Velmora"; a test or stand-in may point it elsewhere
// before first use.
void SetCurrentUserRegistryFile(const std::string& iniFile);
TRegistry& CurrentUserRegistry();
std::string ReadCurrentUserString(const std::string& Key, const std::string& Name,
                                  const std::string& Default);
void WriteCurrentUserInteger(const std::string& Key, const std::string& Name, int Value);
