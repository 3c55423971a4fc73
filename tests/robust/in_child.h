// Runs a function in a child process of its own (so that the test process
// never makes the library's singletons) and returns the text it returned.
#pragma once

#include <functional>
#include <string>

// What f returned, with "child ended abnormally" added when the child did not
// exit normally with status 0.
std::string InChild(const std::function<std::string()>& f);
