# Quick start: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
# What `make install` and `make deb` build: the program alone, as packagers do.
PACKAGE_BUILD ?= build-package
JOBS ?= $(shell nproc)
# Warnings are errors here and in CI (WERROR=OFF to keep them warnings);
# a plain cmake build leaves them warnings.
CMAKE_FLAGS ?=
WERROR ?= ON
# The full-screen viewer on a terminal; `make run RUN_FLAGS=-c` for the report.
RUN_FLAGS ?=

# Where `make install` puts Sondrix; DESTDIR stages it elsewhere.
PREFIX ?= /usr/local

# `make run` and `make test` first install the Debian packages they need that
# are missing (.ci/packages); INSTALL_PACKAGES=no leaves that to you.
INSTALL_PACKAGES ?= yes
packages = $(if $(filter yes,$(INSTALL_PACKAGES)),.ci/install-packages $(1),@:)

.PHONY: test-packages bench-archives bench-catalogue all build run test test-plain test-asan test-release release package-build install uninstall deb doc \
	examples bench fuzz format clean

all: build

configure = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONDRIX_WERROR=$(WERROR)

build:
	$(configure) -DSONDRIX_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The program alone: the tests' packages are not needed for it. A build
# folder made by `make test` keeps its tests, unbuilt here.
run:
	$(call packages,build)
	$(configure) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DSONDRIX_TESTS=OFF) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target sondrix
	$(abspath $(BUILD))/sondrix $(RUN_FLAGS) examples/*

test: test-plain test-asan

test-plain: test-packages build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: test-packages
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSONDRIX_SANITIZE=ON -DSONDRIX_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

test-packages:
	$(call packages,build test)

# What a packager builds (-O3); CI runs it besides `make test`.
test-release: test-packages release
	cd $(RELEASE_BUILD) && ctest --output-on-failure -j $(JOBS)

release:
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DSONDRIX_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

# Release, without the tests, and warnings left warnings, as a packager
# builds, with Debian's hardening flags (dpkg-buildflags: the stack
# protector, FORTIFY_SOURCE, relro and now; PIE is the compiler's default).
# LIBARCHIVE=shared links the shared libarchive, for distributions.
LIBARCHIVE ?= static
buildflag = $(shell DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $(1) 2>/dev/null)
PACKAGE_CXXFLAGS ?= $(call buildflag,CPPFLAGS) $(call buildflag,CXXFLAGS)
PACKAGE_LDFLAGS ?= $(call buildflag,LDFLAGS)
# The package's Maintainer field, as dch finds it (DEBFULLNAME, DEBEMAIL),
# else from git: `make deb MAINTAINER="Name <address>"` sets it.
maintainer_name = $(or $(DEBFULLNAME),$(shell git config user.name 2>/dev/null))
maintainer_mail = $(or $(DEBEMAIL),$(shell git config user.email 2>/dev/null))
MAINTAINER ?= $(if $(and $(maintainer_name),$(maintainer_mail)),$(maintainer_name) <$(maintainer_mail)>)

package-build:
	$(call packages,build)
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DSONDRIX_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS='$(PACKAGE_CXXFLAGS)' -DCMAKE_EXE_LINKER_FLAGS='$(PACKAGE_LDFLAGS)' \
	  -DSONDRIX_SHARED_LIBARCHIVE=$(if $(filter shared,$(LIBARCHIVE)),ON,OFF) \
	  $(if $(MAINTAINER),-DSONDRIX_MAINTAINER='$(MAINTAINER)') $(CMAKE_FLAGS) >/dev/null
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)

# The program, sondrix-preview, the manual pages, the documents, the
# schema and the completions.
install: package-build
	cmake --install $(PACKAGE_BUILD) --prefix "$(PREFIX)"

# Removes what the last `make install` wrote, where it wrote it (with the
# DESTDIR it had), and the folders it made that are left empty.
uninstall:
	cmake --build $(PACKAGE_BUILD) --target uninstall

# sondrix_<version>_<arch>.deb here, made by CPack.
deb: package-build
	cd $(PACKAGE_BUILD) && cpack -G DEB >/dev/null
	cp $(PACKAGE_BUILD)/sondrix_*.deb .

# doc/sondrix.txt, the manual page as plain text.
doc:
	groff -ww -man -Tascii -P-cbou doc/sondrix.1 > doc/sondrix.txt

examples: build
	./$(BUILD)/tools/make_examples examples

# The collection benchmark: sondrix -c against file -b and the floor program.
# HARDENED=yes builds it with the package's hardening flags, in
# build-bench-hardened.
HARDENED ?= no
bench_env = $(if $(filter yes,$(HARDENED)),CXXFLAGS='$(PACKAGE_CXXFLAGS)' LDFLAGS='$(PACKAGE_LDFLAGS)' BENCH_BUILD='$(CURDIR)/build-bench-hardened')
bench:
	$(bench_env) bench/run.sh

# The same collection packed in ZIP files of 100, against it unpacked.
bench-archives:
	bench/archives.sh

# The catalogue benchmark: -c and --json on one core and on all, 100,000 files.
bench-catalogue:
	bench/catalogue.sh

# Each fuzz target briefly on its seeds, as CI runs them.
fuzz:
	fuzz/run_briefly.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) $(PACKAGE_BUILD)
