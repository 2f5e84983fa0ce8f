/*
 * Passes the command line to quorix::shell::run and returns its result.
 */
#include "app/startup.h"

int main(int argc, char** argv) {
  return quorix::shell::run(argc, argv);
}
