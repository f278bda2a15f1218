#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A JSON reply read in place, for the replies read often and in bulk. Parse takes
// and refuses exactly the texts ParseJsonText does (comments, trailing commas,
// text after the first value, its nesting limit) and notes where every value lies
// in one list kept from reply to reply: no value, name or text is allocated until
// it is read. A member given twice reads as its later value, as in the tree.
// The text must stay unchanged while values are read; one thread reads at a time.
class JsonReply {
public:
    class Value {
    public:
        Value() = default;  // a value that does not exist
        bool Exists() const { return reply_ != nullptr; }
        bool IsNull() const;
        bool IsObject() const;
        bool IsString() const;
        // Member `name` of an object (the later one of a name given twice); a value
        // that does not exist when there is none or this is no object.
        Value Member(std::string_view name) const;
        // The tree's size(): an object's members (a name given twice counted once),
        // an array's elements, 0 for anything else.
        std::size_t Size() const;
        // What JsonValueText gives for the same value in the tree: strings decoded,
        // numbers and booleans in their text form, empty for anything else.
        std::string Text() const;
        // Calls visit(name, value) for each member of an object in text order, a
        // name given twice both times (the later one is what Member reads); an
        // escaped name is given decoded, its view valid until the next member.
        // Reads all of them in one pass where Member would pass once per name.
        template <class Visit>
        void ForEachMember(Visit&& visit) const {
            eachMember([](void* v, std::string_view name, const Value& value) { (*static_cast<Visit*>(v))(name, value); },
                       &visit);
        }

    private:
        friend class JsonReply;
        void eachMember(void (*visit)(void*, std::string_view, const Value&), void* context) const;
        Value(const JsonReply* reply, std::uint32_t at) : reply_(reply), at_(at) {}
        const JsonReply* reply_ = nullptr;
        std::uint32_t at_ = 0;
    };

    // False when the text is not JSON; the values of a refused text do not exist.
    bool Parse(std::string_view text);
    Value Root() const { return parsed_ ? Value(this, 0) : Value(); }

    enum class Kind : std::uint8_t { Null, True, False, Integer, Real, String, Object, Array };
    struct Node {
        Kind kind;
        bool escaped;        // a string holding escapes, decoded when read
        std::uint32_t begin;  // a string's bytes between its quotes, a number's token
        std::uint32_t end;
        std::uint32_t next;  // the node after this one's members or elements
    };

private:
    bool sameName(const Node& key, std::string_view name) const;

    std::string_view text_;
    std::vector<Node> nodes_;  // in text order: an object's name and value nodes follow it
    mutable std::string scratch_;  // an escaped name, decoded to be compared
    bool parsed_ = false;
};
