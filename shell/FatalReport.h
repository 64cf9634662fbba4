#pragma once

class Display;

// While one exists, an index error that ends the program is also shown on the display (the
// page of a browser user sees it instead of a lost connection), after standard output has it.
class ScopedFatalReport {
  public:
    explicit ScopedFatalReport(Display& display);
    ~ScopedFatalReport();
    ScopedFatalReport(const ScopedFatalReport&) = delete;
    ScopedFatalReport& operator=(const ScopedFatalReport&) = delete;

  private:
    Display* previous_;
};
