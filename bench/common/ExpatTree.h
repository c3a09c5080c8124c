// The plain baseline of the XML benchmarks: expat, the C parser Debian ships, building the same
// tree the engine's reader builds (element names, attributes, element text, children), with
// plain standard containers.
#pragma once
#include <expat.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

struct ExpatNode {
    std::string name, text;
    std::map<std::string, std::string> attributes;
    std::vector<std::unique_ptr<ExpatNode>> children;
};

// Parses the text into a tree; returns the root, or null when expat stops on an error (the
// nodes read up to the error are built all the same, as the work of reading them is done).
inline std::unique_ptr<ExpatNode> ExpatTree(const std::string& text) {
    struct Builder {
        std::unique_ptr<ExpatNode> root;
        std::vector<ExpatNode*> open;
    } b;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &b);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            Builder& b = *static_cast<Builder*>(data);
            auto node = std::make_unique<ExpatNode>();
            node->name = name;
            for (int i = 0; attributes[i]; i += 2) node->attributes.emplace(attributes[i], attributes[i + 1]);
            ExpatNode* raw = node.get();
            if (b.open.empty())
                b.root = std::move(node);
            else
                b.open.back()->children.push_back(std::move(node));
            b.open.push_back(raw);
        },
        [](void* data, const XML_Char*) { static_cast<Builder*>(data)->open.pop_back(); });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int length) {
        Builder& b = *static_cast<Builder*>(data);
        if (!b.open.empty()) b.open.back()->text.append(s, std::size_t(length));
    });
    const bool ok = XML_Parse(parser, text.data(), int(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok ? std::move(b.root) : nullptr;
}

}  // namespace bench
