// A host program for the tests of host invocation: it puts a parameter
// block at a fixed address of its own memory, allows its child to read it,
// runs Sondrix with "/MEM" and the address, and reports the exit code.
//
//   host_program SONDRIX ADDRESS COUNT_BYTE PATH COLOUR_SET QUICK_INFO COLUMN
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: host_program SONDRIX ADDRESS N PATH COLOUR QUICK COLUMN\n");
        return 100;
    }
    unsigned long address = std::strtoul(argv[2], nullptr, 0);
    int n = std::atoi(argv[3]);
    constexpr size_t area = 1 << 16;
    // The block sits in the middle of the area, so that parameters before
    // the count byte (a negative count) are mapped too.
    void* want = reinterpret_cast<void*>(address - area / 2);
    void* got = mmap(want, area, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (got != want) {
        std::perror("host_program: mmap");
        return 101;
    }
    auto* block = reinterpret_cast<unsigned char*>(address);
    block[0] = static_cast<unsigned char>(static_cast<signed char>(n));
    std::strncpy(reinterpret_cast<char*>(block + 1), argv[4], 80);
    block[n - 35] = static_cast<unsigned char>(std::atoi(argv[5]));
    block[n - 29] = static_cast<unsigned char>(std::atoi(argv[6]));
    block[n - 27] = static_cast<unsigned char>(std::atoi(argv[7]));
    // Let the child read this process's memory.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);

    pid_t pid = fork();
    if (pid == 0) {
        std::string mem = "/MEM" + std::to_string(address);
        execl(argv[1], argv[1], mem.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("\nhost: exit code %d\n", code);
    return code;
}
