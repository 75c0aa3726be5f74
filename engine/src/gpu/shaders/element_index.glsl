// Every pass runs 256 invocations a workgroup over a 1-D problem spread across x and y.
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;

uint element_index() {
  return gl_GlobalInvocationID.y * gl_NumWorkGroups.x * 256u + gl_GlobalInvocationID.x;
}
