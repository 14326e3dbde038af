# Thin front door over CMake/Ninja; ctest is the test runner.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: build run test bench clean

build:
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found: starting under xvfb-run (the window is invisible)."; \
	  xvfb-run -a $(BUILD)/noggintrix $(ARGS); \
	else \
	  $(BUILD)/noggintrix $(ARGS); \
	fi

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$$(nproc) $(CTEST_ARGS)

bench: build
	@bash bench/run-all

clean:
	rm -rf $(BUILD)
