#include <cstdio>

int main() {
    std::puts("Bin Run");
    return 0;
}
