// A fuzz target's own main where libFuzzer is not linked in (the g++ builds): each
// file named, or each file in a folder named, is given to the target once. So the
// targets build with every build, and their seeds are replayed with the unit tests.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int replay(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  std::vector<std::uint8_t> input(std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>{});
  LLVMFuzzerTestOneInput(input.data(), input.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int replayed = 0;
  for (int at = 1; at < argc; ++at) {
    const std::filesystem::path named(argv[at]);
    if (std::filesystem::is_directory(named)) {
      for (const auto& entry : std::filesystem::directory_iterator(named)) {
        if (entry.is_regular_file()) {
          if (replay(entry.path()) != 0) {
            return 1;
          }
          ++replayed;
        }
      }
    } else {
      if (replay(named) != 0) {
        return 1;
      }
      ++replayed;
    }
  }
  std::printf("%d inputs replayed\n", replayed);
  return replayed > 0 ? 0 : 1;
}
