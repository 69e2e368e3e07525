#include <cstdio>
#include <iostream>
#include <string>

#include "application.h"
#include "benchmark.h"
#include "uci.h"

int main(int argc, char* argv[]) {
  // Unbuffered streams: every reply leaves at once, and no input waits in a
  // stream buffer out of sight of the input poll, which looks at the
  // descriptor.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::cout.rdbuf()->pubsetbuf(nullptr, 0);
  std::cin.rdbuf()->pubsetbuf(nullptr, 0);

  Application::initialize();

  std::string benchArgs;
  switch (parse_command_line(argc, argv, &benchArgs)) {
    case RunMode::UCI:
      std::cout << engine_name() + ". By Halvek, Quennir, Dravost, Ulmarde.\n" << std::flush;
      if (CpuHasPOPCNT) std::cout << "Good! CPU has hardware POPCNT. We will use it.\n" << std::flush;
      uci_main_loop();
      return 0;

    case RunMode::USAGE:
      std::cout << std::string(UsageLine) + "\n" << std::flush;
      return 0;

    case RunMode::BENCH:
      benchmark(benchArgs);
      return 0;
  }
  return 0;
}
