// demo: the show. The frame (src/frame/) owns the entry routine.
#include <cstdio>

int main()
{
    std::puts("demo: the frame is not built yet");
    return 0;
}
