# cmake-format's and cmake-lint's settings for every CMake file of ours
# (scripts/lint). Lines of up to 100 columns, as .clang-format has for C++.
line_width = 100

# E1126 (invalid form): cmake-format's command table predates file(CHMOD),
# which CMake 3.19 added and tests/CMakeLists.txt uses.
disabled_codes = ["E1126"]
