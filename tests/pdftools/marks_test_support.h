#pragma once
// What the marks writer's tests share: files written from bytes, stream
// objects, and pages rendered to gray values.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/test_support.h"

namespace marks_test {

namespace fs = std::filesystem;

inline void write_bytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string stream_body(const std::string& data, const std::string& extra = "")
{
    return "<< /Length " + std::to_string(data.size()) + extra + " >>\nstream\n" + data + "\nendstream";
}

// The gray value (0 black, 255 white) at a point given in PDF points, rendered
// at 72 dpi, so one pixel is one point.
struct gray_page {
    int width = 0, height = 0;
    std::string pixels;
    int at(double x, double y_from_bottom) const
    {
        const int px = static_cast<int>(x), py = height - 1 - static_cast<int>(y_from_bottom);
        return static_cast<unsigned char>(pixels[static_cast<std::size_t>(py * width + px)]);
    }
};

inline gray_page render_gray(const fs::path& pdf, int page, const fs::path& folder)
{
    const fs::path stem = folder / ("gray" + std::to_string(page));
    vexa_test::run_command({"pdftoppm", "-r", "72", "-gray", "-singlefile", "-f", std::to_string(page), "-l",
                            std::to_string(page), pdf.string(), stem.string()});
    std::istringstream in(vexa_test::read_file(stem.string() + ".pgm"));
    std::string magic;
    int maxval = 0;
    gray_page g;
    in >> magic >> g.width >> g.height >> maxval;
    in.get();
    g.pixels.assign(std::istreambuf_iterator<char>(in), {});
    return g;
}

} // namespace marks_test
