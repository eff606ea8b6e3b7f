// The process's entry: reads the command line (which Qt reads again for its own
// options), makes the host, calls the application's entry point
// once, and runs the event loop until the window closes.

#include "app/main.h"
#include "host/command_line.h"
#include "host/start_up.h"
#include "host/window_icon.h"
#include "ui/qt/host.h"

int main(int argc, char** argv) {
  const host::CommandLine commandLine = host::readCommandLine(argc, argv);
  host::StartUp startUp(argc, argv, commandLine);
  ui::qt::Host host(argc, argv,
                    {.applicationName = "corvale-demo",
                     .desktopFileName = "org.corvale.Demo",
                     .version = CORVALE_VERSION});
  startUp.applicationMade();
  host::useApplicationIcon();
  app::main();
  return host.run();
}
