// Process entry: everything happens in run().
#include "app/startup.hpp"

int main(int argc, char** argv) { return nx::run(argc, argv); }
