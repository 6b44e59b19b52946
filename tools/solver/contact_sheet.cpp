// quorl_contact_sheet: tiles screenshots (PNG) into one sheet, row by row in
// the order given, each shrunk to a cell (box filter) with a thin gap:
//
//     quorl_contact_sheet --out sheet.png --columns 20 --cell 108x192 view001.png view002.png ...
//
// The stages' start views side by side (tools/solver/contact_sheet.sh).
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/render/Screenshot.h"
#include "engine/render/Texture2D.h"

// The whole sheet is built in memory and written last, so a picture that fails to load ends the
// run with 1 before any output exists. A bad cell size returns 2.
int main(int argc, char** argv)
{
    CLI::App cli{"Tiles screenshots into one contact sheet."};
    std::string out;
    int columns = 20;
    std::string cell = "108x192";
    int gap = 2;
    std::vector<std::string> files;
    cli.add_option("--out", out, "the sheet (PNG)")->required();
    cli.add_option("--columns", columns, "pictures per row")->check(CLI::PositiveNumber);
    cli.add_option("--cell", cell, "cell size WIDTHxHEIGHT in pixels");
    cli.add_option("--gap", gap, "pixels between cells")->check(CLI::NonNegativeNumber);
    cli.add_option("files", files, "the pictures (PNG), in order")->required();
    CLI11_PARSE(cli, argc, argv);
    int cw = 0, ch = 0;
    // Both numbers must be read, so "108" alone is refused; zero or negative sizes would break the
    // divisions below.
    if (std::sscanf(cell.c_str(), "%dx%d", &cw, &ch) != 2 || cw <= 0 || ch <= 0)
    {
        std::cerr << "contact sheet: --cell wants WIDTHxHEIGHT, got '" << cell << "'\n";
        return 2;
    }
    const int count = static_cast<int>(files.size());
    // Rounds up: 45 pictures in 20 columns need 3 rows, the last one partly empty.
    const int rows = (count + columns - 1) / columns;
    // A gap follows each cell and one more leads, so the sheet has a border: 20 columns of 108
    // with gap 2 are 2202 pixels wide.
    const int width = columns * (cw + gap) + gap, height = rows * (ch + gap) + gap;
    // Four bytes a pixel, all dark grey at first. Gaps and unused cells keep this colour; the loop
    // below makes the alpha opaque.
    std::vector<std::uint8_t> sheet(static_cast<std::size_t>(width) * height * 4, 40);
    for (std::size_t i = 3; i < sheet.size(); i += 4)
        sheet[i] = 255;
    for (int n = 0; n < count; ++n)
    {
        std::string error;
        auto picture = Engine::Texture2D::FromFile(files[static_cast<std::size_t>(n)], &error);
        if (!picture)
        {
            std::cerr << "contact sheet: " << error << "\n";
            return 1;
        }
        const int pw = picture->Width(), ph = picture->Height();
        const auto& px = picture->RawPixels(); // bottom-up rows
        // Picture 21 with the defaults goes to column 1, row 1, so its corner is at (112, 196).
        const int x0 = gap + (n % columns) * (cw + gap), y0 = gap + (n / columns) * (ch + gap);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
            {
                // The box of source pixels this cell pixel covers.
                const int sx0 = x * pw / cw, sx1 = std::max(sx0 + 1, (x + 1) * pw / cw);
                // The max keeps the box at least one pixel wide and high when a picture is smaller
                // than its cell, so k is never 0 in the division below. A 1080 × 1920 picture in a
                // 108 × 192 cell averages 10 × 10 boxes.
                const int sy0 = y * ph / ch, sy1 = std::max(sy0 + 1, (y + 1) * ph / ch);
                unsigned sum[3] = {0, 0, 0}, k = 0;
                for (int sy = sy0; sy < sy1; ++sy)
                    for (int sx = sx0; sx < sx1; ++sx, ++k)
                    {
                        // The sheet's rows run top-down and the source's bottom-up, so the row is
                        // mirrored.
                        const std::size_t at = (static_cast<std::size_t>(ph - 1 - sy) * pw + sx) * 4;
                        for (int c = 0; c < 3; ++c)
                            sum[c] += px[at + c];
                    }
                const std::size_t to = (static_cast<std::size_t>(y0 + y) * width + x0 + x) * 4;
                // Averages colour only; the alpha stays at the 255 set above, whatever the picture
                // holds.
                for (int c = 0; c < 3; ++c)
                    sheet[to + c] = static_cast<std::uint8_t>(sum[c] / k);
            }
    }
    std::string error;
    if (!Engine::Screenshot::WritePng(out, width, height, sheet, &error))
    {
        std::cerr << "contact sheet: " << error << "\n";
        return 1;
    }
    std::cout << count << " pictures on " << width << "x" << height << " written to " << out << "\n";
    return 0;
}
