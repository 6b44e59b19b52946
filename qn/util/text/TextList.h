#pragma once
// A text table: the display texts in table order and the index from a text's
// name to its position. Produced by the developers' spreadsheet tooling and
// loaded as a record from the built-in resources.
#include <string>
#include <vector>

#include "engine/core/FieldVisitor.h"

namespace QN::Text
{

struct TextData
{
    std::string name;
    int index = 0;

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("name", name);
        v.Field("index", index);
    }
};

class TextList
{
public:
    const std::vector<std::string>& Texts() const { return textList; }
    void SetTexts(std::vector<std::string> value) { textList = std::move(value); }
    // Searched in order; the first entry with a name wins.
    const std::vector<TextData>& Indexer() const { return indexer; }
    void SetIndexer(std::vector<TextData> value) { indexer = std::move(value); }

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("textList", textList);
        v.Field("indexer", indexer);
    }

private:
    std::vector<std::string> textList;
    std::vector<TextData> indexer;
};

} // namespace QN::Text
