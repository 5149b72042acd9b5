#pragma once
// Counts a modal box or dialog of a window while it is open, so that the window's timers can
// stay out of the nested event loop that runs under it.
namespace zopt {

class ModalScope {
  public:
    explicit ModalScope(int* depth) : depth_(depth) { ++*depth_; }
    ~ModalScope() { --*depth_; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

  private:
    int* depth_;
};

}  // namespace zopt
