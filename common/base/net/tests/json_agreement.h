#pragma once

// Whether JsonReply reads a text as the tree reader does: the same verdict, and
// for every member of every object of the tree the same kind, text and size.

#include <json/value.h>

#include <string>

#include "base/json_reply.h"
#include "base/json_text.h"

namespace json_agreement {

inline std::string compare(const Json::Value& tree, const JsonReply::Value& view, const std::string& path) {
    if (!view.Exists()) return path + ": missing";
    if (tree.isObject() != view.IsObject() || tree.isNull() != view.IsNull()) return path + ": other kind";
    if (JsonValueText(tree) != view.Text()) return path + ": text " + view.Text() + " for " + JsonValueText(tree);
    if (tree.size() != view.Size()) return path + ": size";
    if (!tree.isObject()) return {};
    if (view.Member("\x01 none").Exists()) return path + ": a member that is not there";
    for (const std::string& name : tree.getMemberNames()) {
        const Json::Value* member = tree.find(name.data(), name.data() + name.size());
        std::string d = compare(*member, view.Member(name), path + "/" + name);
        if (!d.empty()) return d;
    }
    return {};
}

// Empty when both agree, else where they part.
inline std::string Disagreement(const std::string& text) {
    Json::Value tree;
    const bool treeOk = ParseJsonText(text, tree);
    JsonReply reply;
    const bool viewOk = reply.Parse(text);
    if (treeOk != viewOk) return treeOk ? "refused what the tree takes" : "took what the tree refuses";
    if (!treeOk) return reply.Root().Exists() ? "a refused text has values" : std::string();
    return compare(tree, reply.Root(), "");
}

}  // namespace json_agreement
