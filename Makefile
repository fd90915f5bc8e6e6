# The two commands of the README: `make run` and `make test`. Both first
# install what is missing (tools/setup.sh; silent when nothing is), then
# configure once and build incrementally, so a second run rebuilds nothing
# that did not change.
BUILD ?= build
JOBS ?= $(shell nproc)
# Only read when $(BUILD) is first configured, e.g.
#   make test BUILD=build-asan CMAKE_FLAGS=-DGRABBLETON_SANITIZE=ON
CMAKE_FLAGS ?=
# Arguments for the game, e.g. make run ARGS=--no-intro
ARGS ?=

.PHONY: run test build setup setup-test web web-setup web-test web-serve bench clean

# The test libraries come along for `make run` too: configuring looks for them.
setup:
	@bash tools/setup.sh --test

setup-test: setup

$(BUILD)/CMakeCache.txt:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) > /dev/null

build: setup $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target grabbleton

run: build
	./$(BUILD)/grabbleton $(ARGS)

test: setup-test $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
ifneq ($(WEB_TESTS),0)
	@$(MAKE) --no-print-directory web-test
endif

# Benchmarks: figures for the record, not pass/fail.
bench: setup-test $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done

# ---- the web build (emscripten) and its browser test ----------------------
# `make test WEB_TESTS=0` leaves the web out.
WEB_TESTS ?= 1
WEB_BUILD ?= build-web
WEB_DEPS ?= build-web-deps
WEB_PREFIX = $(abspath $(WEB_DEPS))/prefix
# emcc's JavaScript passes need Debian's node-acorn, whose folder is not on the
# module path of a Node.js from outside Debian.
WEB_ENV = NODE_PATH=/usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

web-setup:
	@bash tools/setup.sh --web
	@bash tools/setup_web.sh $(WEB_DEPS)

$(WEB_BUILD)/CMakeCache.txt: | web-setup
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DWEB_DEPS_PREFIX=$(WEB_PREFIX) -DSTB_INCLUDE_DIR=$(WEB_PREFIX)/host-include/stb \
	  -DTOMLPP_INCLUDE_DIR=$(WEB_PREFIX)/host-include -DNLOHMANN_INCLUDE_DIR=$(WEB_PREFIX)/host-include \
	  > /dev/null

web: web-setup $(WEB_BUILD)/CMakeCache.txt
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

web-test: web
	@cd tests/web && { [ node_modules/.install-stamp -nt package-lock.json ] || \
	  { npm ci --no-audit --no-fund --loglevel=error && touch node_modules/.install-stamp; }; }
	@node tests/web/run.mjs $(WEB_BUILD)
	@node tests/web/sizes.mjs $(WEB_BUILD)

# Plays the web build locally: http://127.0.0.1:8080/
web-serve: web
	@node tests/web/serve.mjs $(WEB_BUILD) 8080

clean:
	rm -rf $(BUILD) $(WEB_BUILD)
