# The two commands of the README: `make run` and `make test`. Both first
# install what is missing (tools/setup.sh; silent when nothing is), then
# configure once and build incrementally, so a second run rebuilds nothing
# that did not change. Configuring goes through CMakePresets.json, so an IDE
# that opens the folder gets the same builds: `release` for `make run` (no
# test libraries needed), `dev` (with tests and benchmarks) for `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
# Only read when a build folder is first configured, e.g.
#   make test BUILD=build-asan CMAKE_FLAGS=-DGRABBLETON_SANITIZE=ON
CMAKE_FLAGS ?=
# Arguments for the game, e.g. make run ARGS=--no-intro
ARGS ?=

.PHONY: run test build setup setup-test web web-setup web-test web-serve bench deb clean distclean fuzz-test

# configure(preset, folder, extra flags): the full output goes to
# <folder>/configure.log, and the few lines of what was found are shown.
configure = mkdir -p $(2) && { cmake --preset $(1) -B $(2) $(CMAKE_FLAGS) $(3) > $(2)/configure.log 2>&1 || \
  { tail -n 30 $(2)/configure.log; echo "Configuring failed; the whole output is in $(2)/configure.log"; exit 1; }; } && \
  cat $(2)/configure-summary.txt
# The tests need a folder configured with them; one set up by `make run` is
# configured again, once.
with_tests = grep -qs '^GRABBLETON_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt || { $(call configure,dev,$(BUILD)); }

setup:
	@bash tools/setup.sh

setup-test:
	@bash tools/setup.sh --test

$(BUILD)/CMakeCache.txt:
	@$(call configure,release,$(BUILD))

build: setup $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target grabbleton

run: build
	./$(BUILD)/grabbleton $(ARGS)

test: setup-test
	@$(with_tests)
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
ifneq ($(FUZZ_TESTS),0)
	@$(MAKE) --no-print-directory fuzz-test
endif
ifneq ($(WEB_TESTS),0)
	@$(MAKE) --no-print-directory web-test
endif

# ---- the libFuzzer targets ------------------------------------------------
# Built with clang in a folder of their own (only the few sources they need)
# and run a few seconds each on their seeds. `make test FUZZ_TESTS=0` leaves
# them out.
FUZZ_TESTS ?= 1
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 4
FUZZ_TARGETS = fuzz_config fuzz_progress_file fuzz_merge_progress fuzz_picture_cache

# -O1 with line tables only: quicker to build than -O2 -g (37 s against 44 s
# on two cores), about as fast to fuzz, and findings still name their lines.
# Configured again when CMakeLists.txt changes, so a new target is known.
$(FUZZ_BUILD)/CMakeCache.txt: CMakeLists.txt
	@CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Fuzz \
	  "-DCMAKE_CXX_FLAGS=-O1 -gline-tables-only" \
	  -DGRABBLETON_FUZZ=ON -DGRABBLETON_TESTS=OFF -DGRABBLETON_BENCH=OFF > /dev/null
	@touch $@

fuzz-test: setup-test $(FUZZ_BUILD)/CMakeCache.txt
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS) > $(FUZZ_BUILD)/build.log 2>&1 || \
	  { cat $(FUZZ_BUILD)/build.log; exit 1; }
	@bash tools/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Benchmarks: figures for the record, not pass/fail.
bench: setup-test
	@bash tools/setup.sh --test --bench
	@$(with_tests)
	@cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done

# ---- the Debian package ----------------------------------------------------
# CPack's DEB generator over the install rules, built with Debian's hardening
# flags, the game in /usr/games as Debian keeps games; lintian checks it.
DEB_BUILD ?= build-deb

deb:
	@bash tools/setup.sh --deb
	@[ -f $(DEB_BUILD)/CMakeCache.txt ] || { \
	  export CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	         CFLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	         LDFLAGS="$$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now"; \
	  $(call configure,release,$(DEB_BUILD),-DCMAKE_INSTALL_BINDIR=games); }
	@cmake --build $(DEB_BUILD) -j $(JOBS)
	@cd $(DEB_BUILD) && rm -f grabbleton_*.deb && cpack -G DEB > cpack.log 2>&1 || { cat $(DEB_BUILD)/cpack.log; exit 1; }
	@deb=$$(ls $(DEB_BUILD)/grabbleton_*.deb); \
	  echo "$$deb: $$(du -k "$$deb" | cut -f1) KiB"; \
	  dpkg-deb -f "$$deb" Depends; \
	  lintian --fail-on error "$$deb"

# ---- the web build (emscripten) and its browser test ----------------------
# `make test WEB_TESTS=0` leaves the web out.
WEB_TESTS ?= 1
WEB_BUILD ?= build-web
# The emcc-built libraries, shared by every clone on this machine and kept
# by `make clean` (tools/setup_web.sh says where); WEB_DEPS=<folder> puts them
# elsewhere.
# (Looked up once, and only by the targets that use it.)
WEB_DEPS_CACHE = $(eval WEB_DEPS_CACHE := $(shell bash tools/setup_web.sh --print-dir))$(WEB_DEPS_CACHE)
WEB_DEPS ?= $(WEB_DEPS_CACHE)
WEB_PREFIX = $(abspath $(WEB_DEPS))/prefix
# The folder to hand to a static host: the page as index.html, beside its
# script, WebAssembly, data and icon, and a README.txt on hosting it.
WEB_SITE ?= $(WEB_BUILD)/site
# Everything the page fetches: the service worker keeps the page under its
# own name too, the late package comes after the first frame, the still
# frames only for a slideshow.
WEB_SITE_FILES = grabbleton.html grabbleton.js grabbleton.wasm grabbleton.data grabbleton_late.js \
  grabbleton_late.data sw.js manifest.webmanifest icons fonts intro_frames
# emcc's JavaScript passes need Debian's node-acorn, whose folder is not on the
# module path of a Node.js from outside Debian.
WEB_ENV = NODE_PATH=/usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH)) GRABBLETON_WEB_PREFIX=$(WEB_PREFIX)

web-setup:
	@bash tools/setup.sh --web
	@bash tools/setup_web.sh $(WEB_DEPS)

$(WEB_BUILD)/CMakeCache.txt: | web-setup
	@export $(WEB_ENV); $(call configure,web,$(WEB_BUILD))

web: web-setup $(WEB_BUILD)/CMakeCache.txt
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@rm -rf $(WEB_SITE) && mkdir -p $(WEB_SITE)
	@site=$(abspath $(WEB_SITE)); cd $(WEB_BUILD) && cp grabbleton.html "$$site/index.html" && \
	  cp -R $(WEB_SITE_FILES) "$$site/"
	@cp web/HOSTING.txt $(WEB_SITE)/README.txt
	@echo "Ready to host: $(WEB_SITE)/ ($$(du -sk $(WEB_SITE) | cut -f1) KiB; see its README.txt)"

web-test: web
	@cd tests/web && { [ node_modules/.install-stamp -nt package-lock.json ] || \
	  { npm ci --no-audit --no-fund --loglevel=error && touch node_modules/.install-stamp; }; }
	@node tests/web/run.mjs $(WEB_BUILD)
	@node tests/web/progress.mjs $(WEB_BUILD)
	@node tests/web/sizes.mjs $(WEB_BUILD)

# Plays the web build locally: http://127.0.0.1:8080/
web-serve: web
	@node tests/web/serve.mjs $(WEB_SITE) 8080

clean:
	rm -rf $(BUILD) $(WEB_BUILD) $(DEB_BUILD) $(FUZZ_BUILD)

# Also the emcc-built libraries in this machine's cache, of every version
# (never a WEB_DEPS folder given on the command line), and an old in-checkout
# copy of them.
distclean: clean
	rm -rf $(dir $(WEB_DEPS_CACHE)) build-web-deps
