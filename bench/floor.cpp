// The floor of the benchmark: the least any tool must do per file. Lists
// each directory given, then opens each regular file, reads its first
// 2 KiB and its last 128 bytes and closes it.
//   floor DIR...
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    char head[2048];
    char tail[128];
    unsigned long files = 0;
    unsigned long long sum = 0; // keeps the reads from being optimised away
    for (int i = 1; i < argc; ++i) {
        DIR* d = opendir(argv[i]);
        if (d == nullptr) continue;
        while (dirent* e = readdir(d)) {
            if (e->d_type != DT_REG) continue;
            std::string path = std::string(argv[i]) + "/" + e->d_name;
            int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            struct stat st;
            if (fstat(fd, &st) == 0) {
                ssize_t got = pread(fd, head, sizeof head, 0);
                if (got > 0) sum += static_cast<unsigned char>(head[0]);
                if (st.st_size > static_cast<off_t>(sizeof head)) {
                    got =
                        pread(fd, tail, sizeof tail, st.st_size - static_cast<off_t>(sizeof tail));
                    if (got > 0) sum += static_cast<unsigned char>(tail[0]);
                }
            }
            close(fd);
            ++files;
        }
        closedir(d);
    }
    std::printf("%lu files %llu\n", files, sum);
    return 0;
}
