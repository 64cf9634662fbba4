#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The little JSON the browser channel needs: a writer for the state messages and a parser
// for the browser's messages (small flat objects). Input is untrusted: the parser bounds
// its depth and answers nullopt on anything malformed.
class JsonValue {
  public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    Type type() const { return type_; }
    bool isObject() const { return type_ == Type::Object; }
    bool isArray() const { return type_ == Type::Array; }

    // A member of an object; nullptr when absent or when this is not an object.
    const JsonValue* get(std::string_view key) const;
    // Typed member reads with a fallback for absent or mistyped members.
    std::string string(std::string_view key, std::string fallback = {}) const;
    long long integer(std::string_view key, long long fallback = 0) const;
    bool boolean(std::string_view key, bool fallback = false) const;

    const std::string& asString() const { return text_; }
    double asNumber() const { return number_; }
    bool asBool() const { return flag_; }
    const std::vector<JsonValue>& items() const { return items_; }

    static std::optional<JsonValue> parse(std::string_view text);

  private:
    friend class JsonParser;
    Type type_ = Type::Null;
    bool flag_ = false;
    double number_ = 0;
    std::string text_;
    std::vector<JsonValue> items_;
    std::vector<std::pair<std::string, JsonValue>> members_;
};

// Appends JSON to a string. Commas between members and items are the caller's (see comma()).
class JsonWriter {
  public:
    std::string& out() { return out_; }
    std::string take() { return std::move(out_); }

    JsonWriter& raw(std::string_view s) {
        out_ += s;
        return *this;
    }
    JsonWriter& str(std::string_view s);
    JsonWriter& num(long long v);
    JsonWriter& boolean(bool v) { return raw(v ? "true" : "false"); }
    // `"key":`
    JsonWriter& key(std::string_view k);
    // A comma unless the last character opened an object or array.
    JsonWriter& comma();

  private:
    std::string out_;
};
