// Rendering an SVG file with rsvg-convert to check that it draws and is not blank.
// Blankness is judged by size: a blank canvas compresses to far less PNG than one with a drawing.
#pragma once
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace koratest {

inline bool svg_renderer_present() {
  return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0;
}

inline long file_size(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return in ? static_cast<long>(in.tellg()) : -1;
}

// Renders `svg` to PNG; false with the reason when it fails or the picture is blank.
inline bool svg_renders(const std::string& svg, std::string& why) {
  const std::string png = svg + ".png", blank = svg + ".blank.svg", blankpng = blank + ".png";
  std::ofstream(blank) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"480\">"
                          "<rect width=\"720\" height=\"480\" fill=\"white\"/></svg>\n";
  const std::string render = "rsvg-convert -b white -w 720 -h 480 -o ";
  const int status = std::system((render + png + " " + svg + " 2>/dev/null").c_str());
  const int blank_status = std::system((render + blankpng + " " + blank + " 2>/dev/null").c_str());
  bool ok = true;
  char signature[8] = {};
  std::ifstream(png, std::ios::binary).read(signature, 8);
  const long size = file_size(png), empty = file_size(blankpng);
  if (status != 0) why = "rsvg-convert failed", ok = false;
  else if (std::string(signature + 1, 3) != "PNG") why = "no PNG written", ok = false;
  else if (blank_status == 0 && empty > 0 && 2 * size < 3 * empty)
    why = "the picture is blank (" + std::to_string(size) + " bytes against " +
          std::to_string(empty) + " for an empty canvas)", ok = false;
  std::remove(png.c_str());
  std::remove(blank.c_str());
  std::remove(blankpng.c_str());
  return ok;
}

}  // namespace koratest
