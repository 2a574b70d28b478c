"""The compiled parts of the towerflux package, built by the project's CMake.

build_ext configures the repository with the CMake preset "python" (in
build-python/cmake), naming this interpreter, and builds two targets: the
module towerflux._core and the program towerflux, which the package ships as
towerflux/bin/towerflux for towerflux.run(). setuptools' own folders go under build-python/ too, never
into the program's build/ nor beside the sources.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent
WORK = ROOT / "build-python"


def project_version() -> str:
    """The version the CMake project states, the program's own."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\(towerflux\s+VERSION\s+([0-9.]+)", text)
    if not found:
        raise RuntimeError("no project(towerflux VERSION ...) in CMakeLists.txt")
    return found.group(1)


class CMakeBuild(build_ext):
    """Builds towerflux._core and the program with CMake."""

    def build_extension(self, ext: Extension) -> None:
        import pybind11

        # The preset "python" builds in build-python/cmake.
        cmake_dir = WORK / "cmake"
        module_path = Path(self.get_ext_fullpath(ext.name)).resolve()
        configure = [
            "cmake", "--preset", "python",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
        ]
        subprocess.run(configure, check=True, cwd=ROOT)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(os.cpu_count() or 1, 8))
        subprocess.run(["cmake", "--build", "--preset", "python", "-j", jobs], check=True, cwd=ROOT)
        built = next(cmake_dir.glob("python/_core*"))
        module_path.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(built, module_path)
        program = module_path.parent / "bin" / "towerflux"
        program.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(cmake_dir / "towerflux", program)


(WORK / "egg-info").mkdir(parents=True, exist_ok=True)
setup(
    version=project_version(),
    ext_modules=[Extension("towerflux._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={
        "build": {"build_base": str(WORK / "setuptools")},
        "egg_info": {"egg_base": str(WORK / "egg-info")},
    },
)
