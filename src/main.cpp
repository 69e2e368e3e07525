#include <cstdio>
#include <iostream>
#include <string>

#include "application.h"
#include "benchmark.h"
#include "platform.h"
#include "uci.h"

int main(int argc, char* argv[]) {
  // Unbuffered output: every reply leaves at once. Standard input is read
  // through the engine's own buffer (StandardInput), where the input poll
  // sees every line; nothing reads it through the C or C++ streams.
  prepare_standard_streams();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::cout.rdbuf()->pubsetbuf(nullptr, 0);

  Application::initialize();

  std::string benchArgs;
  switch (parse_command_line(argc, argv, &benchArgs)) {
    case RunMode::UCI:
      std::cout << engine_name() + ". By Halvek, Quennir, Dravost, Ulmarde.\n" << std::flush;
      if (CpuHasPOPCNT) std::cout << "Good! CPU has hardware POPCNT. We will use it.\n" << std::flush;
      uci_main_loop();
      return leave_main(0);

    case RunMode::USAGE:
      std::cout << std::string(UsageLine) + "\n" << std::flush;
      return 0;

    case RunMode::BENCH:
      benchmark(benchArgs);
      return leave_main(0);
  }
  return 0;
}
