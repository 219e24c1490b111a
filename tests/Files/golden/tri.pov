
global_settings {
	charset ascii
	}

default {
	texture {
		pigment { rgb <.9,.9,.9> }
		}
	}

background { color <0.1,0.1,0.1> }

camera {
	location <0,0,10>
	sky <0.00000, 1.00000, 0.00000>
	up <0.0, 1.0, 0.0>
	right <-1.34197, 0.0, 0.0>
	angle 40
	look_at <0,0,0>
	}

light_source {
	<0, 2, 0>
	color rgb .3
	area_light
	<1, 0, 0>*0.5 <0, 0, 1>*0.5, 5, 5
	shadowless
	adaptive 1          // 0,1,2,3...
	jitter              // adds random softening of light
	circular            // make the shape of the light circular
	orient              // orient light
	}
light_source {
	<-2, 2,0>
	color rgb .3
	area_light
	<1, 0, 0>*0.5 <0, 0, 1>*0.5, 5, 5
	adaptive 1          // 0,1,2,3...
	jitter              // adds random softening of light
	circular            // make the shape of the light circular
	orient              // orient light
	}
light_source {
	<2, 1,-0>
	color rgb .3
	area_light
	<1, 0, 0>*0.5 <0, 0, 1>*0.5, 5, 5
	adaptive 1          // 0,1,2,3...
	jitter              // adds random softening of light
	circular            // make the shape of the light circular
	orient              // orient light
	}

#declare Red =
texture{
	pigment {
		color rgb <1, 0, 0>
		}
	}

mesh2 {
	vertex_vectors {
		3,
		<0, 0, 0>,
		<1, 0, 0>,
		<0, 1, 0>
		}
	uv_vectors {
		3,
		<0, 0>,
		<1, 0>,
		<0, 1>
		}
	texture_list {
		1,
		texture { Red }
		}

	face_indices {
		1,
		<0, 1, 2>, 0
		}
	uv_indices {
		1, 
		<0, 1, 2>
		}
	}

