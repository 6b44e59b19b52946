#pragma once
// A table record produced by the developers' spreadsheet tooling: rows of an
// id, an asset name and a display name.
#include <string>
#include <vector>

#include "engine/core/FieldVisitor.h"

namespace QN::Excel
{

class WorldMaster
{
public:
    class Param
    {
    public:
        virtual ~Param() = default;

        int Id() const { return id; }
        const std::string& AssetName() const { return assetName; }
        const std::string& Name() const { return name; }

        // Copies all three fields from another row.
        virtual void SetData(const Param& param)
        {
            id = param.id;
            assetName = param.assetName;
            name = param.name;
        }

        void Visit(Engine::FieldVisitor& v)
        {
            v.Field("id", id);
            v.Field("assetName", assetName);
            v.Field("name", name);
        }

    private:
        int id = 0;
        std::string assetName;
        std::string name;
    };

    std::vector<Param> param;

    void Visit(Engine::FieldVisitor& v) { v.Field("param", param); }
};

} // namespace QN::Excel
