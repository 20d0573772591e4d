#pragma once
// What the game's progress record needs from a store: integers by string key.
// The engine starts with a MemoryStore; the app hands it the SQLite-backed store.

#include <map>
#include <string>
#include <string_view>

namespace binrun {

class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;
    virtual int get(std::string_view key) const = 0;  // 0 when the key was never written
    virtual void set(std::string_view key, int value) = 0;
    virtual bool has(std::string_view key) const = 0;
    // Why the key's value is not on disk although the store keeps a file ("" when it is, and always
    // for a store that lives in memory by design).
    virtual std::string notSaved(std::string_view) const { return ""; }
    // Every key and its value (a replay starts from them, and its state hash reads them).
    virtual std::map<std::string, int, std::less<>> values() const = 0;
};

class MemoryStore final : public KeyValueStore {
  public:
    int get(std::string_view key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }
    void set(std::string_view key, int value) override { values_[std::string(key)] = value; }
    bool has(std::string_view key) const override { return values_.find(key) != values_.end(); }
    std::map<std::string, int, std::less<>> values() const override { return values_; }

  private:
    std::map<std::string, int, std::less<>> values_;
};

}  // namespace binrun
