#pragma once
// The text configuration "QN.Text.Config": which table is the default one,
// plus the spreadsheet tooling's own fields (not used at run time).
#include <memory>
#include <string>

#include "engine/assets/AssetReference.h"
#include "engine/core/FieldVisitor.h"
#include "qn/util/text/TextList.h"

namespace QN::Text
{

class TextConfig
{
public:
    static constexpr const char* ConfigName = "QN.Text.Config";

    // Read from the built-in resources on every access (no cache of its own);
    // nullptr when the asset is missing or malformed (logged naming the file).
    static std::shared_ptr<TextConfig> Instance();

    // The default table; nullptr when none is named or it does not load.
    std::shared_ptr<TextList> LocalTextList() const;
    const std::string& LocalTextListName() const { return localTextList.Name; }
    const std::string& MainExcelName() const { return mainExcelName; }
    const std::string& ExcelPath() const { return excelPath; }
    const std::string& Language() const { return language; }

    void Visit(Engine::FieldVisitor& v)
    {
        Engine::AssetField(v, "localTextList", localTextList);
        v.Field("mainExcelName", mainExcelName);
        v.Field("excelPath", excelPath);
        v.Field("language", language);
    }

private:
    Engine::AssetReference<TextList> localTextList;
    std::string mainExcelName;
    std::string excelPath;
    std::string language;
};

} // namespace QN::Text
