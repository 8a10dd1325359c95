/// @file main.cpp
/// @brief The zevrik command line.
#include <CLI/CLI.hpp>

#include <cstdio>

// Parses the command line and maps the outcome to the exit status: 2 for a parse error, otherwise
// 0.
int main(int argc, char** argv) {
  CLI::App app{"zevrik: a fast checker for VHDL 1993, 2008 and 2019 projects", "zevrik"};
  app.set_version_flag("-V,--version", "zevrik " ZEVRIK_VERSION);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // Help and version also derive from ParseError, so they are caught first.
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::puts(e.what());
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  return 0;
}
