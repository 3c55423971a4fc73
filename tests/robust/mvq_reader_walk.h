// Reads a run file through the run file model with each drag distance type
// (the road to the split fits and the drag values), as a host of the model
// does; used in the damage runner's child.
#pragma once

#include <string>
#include <vector>

// Answers the results the reader does not allow: a result other than 0 or 1,
// or an error code that disagrees with it. The drag types after the first
// are read only when the first read gave run records; each read's runs are
// then read at their times (distance, predicted speed, values at the splits).
std::vector<std::string> ReadWithDragTypes(const std::string& path, const std::string& appDir);

// Why the reads with the drag types leave a run of the file without a run
// curve (the split fits did not run); empty when every run has one.
std::string RunCurveShortfall(const std::string& path, const std::string& appDir);
