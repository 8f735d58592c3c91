// withoutOpenat2 PROGRAM [ARGUMENT...]: runs the program as a kernel without openat2 would (before
// 5.6), or a system-call filter that refuses it, or qemu-user: every openat2 fails with ENOSYS.
// A seccomp filter of its own, kept across exec; no privilege is needed.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__)
#define FILTER_ARCHITECTURE AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define FILTER_ARCHITECTURE AUDIT_ARCH_AARCH64
#elif defined(__s390x__)
#define FILTER_ARCHITECTURE AUDIT_ARCH_S390X
#endif

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: withoutOpenat2 PROGRAM [ARGUMENT...]\n", stderr);
        return 127;
    }
    sock_filter program[] = {
#ifdef FILTER_ARCHITECTURE
        // Another architecture's calls have other numbers: left as they are.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, FILTER_ARCHITECTURE, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
#endif
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) != 0) {
        std::perror("withoutOpenat2: cannot install the filter");
        return 126;
    }
    ::execv(argv[1], argv + 1);
    std::perror("withoutOpenat2: cannot run the program");
    return 127;
}
