/*
 * Counts draws without a window and holds the one process-wide device that the passes reach
 * through Graphics. The state is built on first use with a null device and generation 1; SetDevice
 * swaps the device and raises the generation, which handle caches compare with their own. The
 * target size is not kept here but passed through to GameArea.
 */
#include "engine/render/GraphicsDevice.h"

#include "engine/core/GameArea.h"

namespace Engine
{
namespace
{

// Headless stand-in: hands out handles and counts what would be drawn.
class NullDevice final : public GraphicsDevice
{
public:
    const char* Name() const override { return "null"; }
    const std::string& RendererName() const override { return rendererName; }
    bool DrawsPixels() const override { return false; }
    // Pre-increment makes the first handle 1, so 0 stays free to mean none. Meshes and textures
    // share the counter.
    MeshHandle CreateMesh(const MeshData&) override { return ++lastHandle; }
    void DestroyMesh(MeshHandle) override {}
    TextureHandle CreateTexture(int, int, const std::uint8_t*, bool, bool) override { return ++lastHandle; }
    TextureHandle CreateAlphaTexture(int, int, const std::uint8_t*, bool) override { return ++lastHandle; }
    void UpdateTexture(TextureHandle, int, int, int, int, const std::uint8_t*) override {}
    void DestroyTexture(TextureHandle) override {}
    void BeginFrame(int, int) override { stats = {}; }
    void SetViewport(int, int, int, int) override {}
    void Clear(const glm::vec4*, bool) override {}
    void Draw(const MeshDraw& draw) override
    {
        // Only the call is counted: CreateMesh drops its data, so no triangle count is known here.
        if (draw.Mesh == 0)
            return;
        ++stats.DrawCalls;
    }
    void Draw(const SpriteDraw& draw) override
    {
        if (draw.Vertices.empty())
            return;
        ++stats.DrawCalls;
        // Integer division ignores an incomplete last triangle: 7 vertices add 2.
        stats.Triangles += static_cast<int>(draw.Vertices.size() / 3);
    }
    bool ReadPixels(int&, int&, std::vector<std::uint8_t>&) override { return false; }

private:
    const std::string rendererName;
    std::uint32_t lastHandle = 0;
};

struct GraphicsState
{
    std::unique_ptr<GraphicsDevice> Device = MakeNullDevice();
    std::uint64_t Generation = 1;
};

// Never destroyed: textures and fonts held in static caches release their
// handles through it during exit.
GraphicsState& State()
{
    static auto* state = new GraphicsState();
    return *state;
}

} // namespace

std::unique_ptr<GraphicsDevice> MakeNullDevice()
{
    return std::make_unique<NullDevice>();
}

GraphicsDevice& Graphics::Device()
{
    return *State().Device;
}

void Graphics::SetDevice(std::unique_ptr<GraphicsDevice> device)
{
    auto& s = State();
    // The old device is destroyed by this assignment, so references obtained earlier from Device()
    // dangle afterwards.
    s.Device = device ? std::move(device) : MakeNullDevice();
    ++s.Generation;
}

std::uint64_t Graphics::DeviceGeneration()
{
    return State().Generation;
}

int Graphics::Width()
{
    return GameArea::Target().x;
}

int Graphics::Height()
{
    return GameArea::Target().y;
}

void Graphics::SetTargetSize(int width, int height)
{
    GameArea::SetTarget({width, height});
}

} // namespace Engine
