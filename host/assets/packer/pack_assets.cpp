// orvane_pack_assets [--stored] <web build folder> <output .cpp>
//
// Turns the web client's production build into the host's asset table: every file, brotli
// compressed at the highest quality, as a C++ source that is compiled into the host, together
// with the client routes read from the build's _redirects. With --stored the files are kept as
// they are (compressed_size equals size): the Windows program is built without a brotli decoder.
#include <brotli/encode.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "assets/content_type.h"
#include "assets/redirects.h"

namespace fs = std::filesystem;
using orvane::assets::content_type_for;

namespace {

struct PackedFile {
  std::string path;
  std::string content_type;
  std::vector<std::uint8_t> compressed;
  std::size_t size = 0;
};

bool read_file(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

BrotliEncoderMode mode_for(std::string_view content_type) {
  if (content_type.starts_with("font/")) return BROTLI_MODE_FONT;
  if (content_type.starts_with("text/") || content_type.find("json") != std::string_view::npos ||
      content_type.find("svg") != std::string_view::npos) {
    return BROTLI_MODE_TEXT;
  }
  return BROTLI_MODE_GENERIC;
}

bool compress(const std::string& data, BrotliEncoderMode mode, std::vector<std::uint8_t>& out) {
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
  if (size == 0) size = data.size() + 1024;
  out.resize(size);
  if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, mode, data.size(),
                            reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                            out.data()) == BROTLI_FALSE) {
    return false;
  }
  out.resize(size);
  return true;
}

// Bytes as adjacent string literals: far quicker for the compiler than a brace list.
void write_literal(std::ostream& out, const std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t kPerLine = 96;
  out << "\n    \"";
  std::size_t on_line = 0;
  for (std::uint8_t byte : bytes) {
    if (on_line == kPerLine) {
      out << "\"\n    \"";
      on_line = 0;
    }
    if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\' && byte != '?') {
      out << static_cast<char>(byte);
    } else {
      const std::array<char, 4> octal{'\\', static_cast<char>('0' + ((byte >> 6U) & 7U)),
                                      static_cast<char>('0' + ((byte >> 3U) & 7U)),
                                      static_cast<char>('0' + (byte & 7U))};
      out.write(octal.data(), octal.size());
    }
    ++on_line;
  }
  out << "\"";
}

std::string cpp_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

int fail(const std::string& message) {
  std::cerr << "orvane_pack_assets: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool stored = argc == 4 && std::string_view(argv[1]) == "--stored";
  if (argc != 3 && !stored)
    return fail("usage: orvane_pack_assets [--stored] <web build folder> <output .cpp>");
  const fs::path root = argv[argc - 2];
  const fs::path output = argv[argc - 1];
  std::error_code error;
  if (!fs::is_regular_file(root / "index.html", error)) {
    return fail("no web client build at " + root.string() +
                " (index.html is missing); build the web client first: cd web && npm run build");
  }

  std::vector<PackedFile> files;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file()) continue;
    PackedFile file;
    file.path = "/" + fs::relative(it->path(), root).generic_string();
    file.content_type = std::string(content_type_for(file.path));
    std::string data;
    if (!read_file(it->path(), data)) return fail("cannot read " + it->path().string());
    file.size = data.size();
    if (stored) {
      file.compressed.assign(data.begin(), data.end());
    } else if (!compress(data, mode_for(file.content_type), file.compressed)) {
      return fail("cannot compress " + file.path);
    }
    files.push_back(std::move(file));
  }
  if (error) return fail("cannot list " + root.string() + ": " + error.message());
  std::sort(files.begin(), files.end(),
            [](const PackedFile& a, const PackedFile& b) { return a.path < b.path; });

  std::vector<orvane::assets::Rewrite> rewrites;
  if (std::string text; read_file(root / "_redirects", text)) {
    auto parsed = orvane::assets::parse_redirects(text);
    if (!parsed) return fail(parsed.error().message);
    rewrites = std::move(*parsed);
    for (const auto& rewrite : rewrites) {
      const bool known = std::any_of(files.begin(), files.end(),
                                     [&](const PackedFile& f) { return f.path == rewrite.target; });
      if (!known)
        return fail("_redirects rewrites " + rewrite.pattern + " to " + rewrite.target +
                    ", which the build lacks");
    }
  }

  std::ostringstream out;
  out << "// Generated by orvane_pack_assets from the web client's build. Do not edit.\n"
      << "#include \"assets/asset_table.h\"\n\nnamespace orvane::assets {\nnamespace {\n\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out << "// " << files[i].path << "\nconst unsigned char kFile" << i << "[] =";
    write_literal(out, files[i].compressed);
    out << ";\n\n";
  }
  out << "const AssetFile kFiles[] = {\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out << "    {" << cpp_string(files[i].path) << ", " << cpp_string(files[i].content_type)
        << ", kFile" << i << ", " << files[i].compressed.size() << ", " << files[i].size << "},\n";
  }
  out << "};\n\n";
  if (rewrites.empty()) {
    out << "const std::span<const RouteRewrite> kRewrites;\n";
  } else {
    out << "const RouteRewrite kRewrites[] = {\n";
    for (const auto& rewrite : rewrites)
      out << "    {" << cpp_string(rewrite.pattern) << ", " << cpp_string(rewrite.target) << "},\n";
    out << "};\n";
  }
  out << "\n}  // namespace\n\nconst AssetTable& packaged_assets() {\n"
      << "  static const AssetTable table{kFiles, kRewrites};\n  return table;\n}\n\n}  // "
         "namespace orvane::assets\n";

  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file) return fail("cannot write " + output.string());
  std::size_t total = 0;
  for (const auto& f : files) total += f.compressed.size();
  std::cout << "orvane_pack_assets: packed " << files.size() << " files into " << total
            << (stored ? " bytes, stored as they are\n" : " bytes\n");
  return 0;
}
